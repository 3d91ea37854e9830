/*
 * Gives layout tests in-memory data sets and the callbacks a layout works with. SetUp defines the
 * fields and loads the one company row and the one logo row; load() then fills the requests and
 * notes a position text for each person. data() hands out pointers to these data sets along with
 * callbacks that reload the photo and the position for the request the report has moved to, so
 * those two hold at most one row. The pointers and callbacks refer to the fixture itself, which
 * must outlive a layout built from them.
 */
#pragma once

// Local data sets shaped like the card data module's report data sets, filled per test with a few requests,
// and the data module's part of a print run played by the fixture: positioning the person's photo and
// position on every request, and answering gStCodEmpl.

#include "cardrequest/layouts/card_report_data.h"
#include "db/client_dataset.h"
#include "report/page_model.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace card_layout_test {

using namespace zentio::cardrequest;
using zentio::db::ClientDataSet;
using zentio::db::DataPacket;
using zentio::db::DataSet;
using zentio::db::FieldType;
using zentio::db::Variant;
namespace report = zentio::report;

// The defaults make up a complete request, so a test sets just the fields it is about. OBS_ERVA
// and REV_ERSO start as null strings.
struct Request {
  QString tipCarn = QStringLiteral("S");
  QString tipRegi = QStringLiteral("E");
  QString tipDocu = QStringLiteral("C");
  double codEmpl = 1234567;
  QString nomEmpl = QStringLiteral("ANA");
  QString apeEmpl = QStringLiteral("PEREZ");
  QString gruSang = QStringLiteral("A");
  QString facSang = QStringLiteral("RH-");
  QString dtfNmbNive = QStringLiteral("DIRECCION DE TALENTO HUMANO");
  QString obsErva;
  QString revErso;
};

// An opaque picture of one colour with a white mark in its top-left corner, encoded as PNG.
inline QByteArray pictureBytes(QColor color, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QPainter painter(&image);
  // Integer division sizes the mark: a 90 x 120 photo gets one of 22 x 30 pixels. Its corner
  // position shows whether a picture was flipped or turned.
  painter.fillRect(0, 0, width / 4, height / 4, Qt::white);
  // The painter must let go of the image before it is saved.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The colour a person's photo has in these tests.
inline QColor photoColor(double codEmpl) {
  // The remainder keeps the hue within 0 to 359: 1234567 gives 127. People whose numbers differ by
  // a multiple of 360 share a colour.
  return QColor::fromHsv(static_cast<int>(codEmpl) % 360, 160, 200);
}

// A number with dots between thousands, as the data module writes identifications under a Spanish locale.
inline QString withThousands(double value) {
  QString digits = QString::number(static_cast<qint64>(value));
  // Working from the right keeps the positions still to come valid: 1234567 becomes 1234.567 at i
  // = 4, then 1.234.567 at i = 1. Three digits or fewer get no dot.
  for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u'.');
  return digits;
}

class CardLayoutFixture : public ::testing::Test {
 protected:
  // The field definitions come first because every packet copies them. A derived fixture that
  // overrides this must call it before load().
  void SetUp() override {
    requests.fieldDefs() = {
        {"TIP_REGI", FieldType::FixedChar, 1}, {"TIP_DOCU", FieldType::FixedChar, 1},
        {"COD_EMPL", FieldType::Float},        {"NOM_EMPL", FieldType::String, 25},
        {"APE_EMPL", FieldType::String, 40},   {"GRU_SANG", FieldType::String, 3},
        {"FAC_SANG", FieldType::String, 8},    {"TIP_CARN", FieldType::FixedChar, 1},
        {"REV_ERSO", FieldType::String, 255},  {"OBS_ERVA", FieldType::String, 255},
        {"DtfNmbNive", FieldType::String, 90},
    };
    photos.fieldDefs() = {
        {"COD_EMPR", FieldType::SmallInt}, {"COD_EMPL", FieldType::Float}, {"FOT_EMPL", FieldType::Blob}};
    company.fieldDefs() = {
        {"COD_EMPR", FieldType::SmallInt}, {"NOM_EMPR", FieldType::FixedChar, 80}, {"BMP_REPO", FieldType::Blob}};
    position.fieldDefs() = {{"NOM_CARG", FieldType::String, 40}};
    logo.fieldDefs() = {{"IMG_LOGO", FieldType::Blob}};

    DataPacket companyRow;
    companyRow.fields = company.fieldDefs();
    companyRow.rows = {{Variant(std::int16_t{1}), Variant(companyName), Variant(companyPicture)}};
    company.loadPacket(companyRow);
    DataPacket logoRow;
    logoRow.fields = logo.fieldDefs();
    logoRow.rows = {{Variant(logoPicture)}};
    logo.loadPacket(logoRow);
    loadPhotoOf(std::nullopt);
    loadPositionOf(std::nullopt);
  }

  void load(const std::vector<Request>& rows) {
    DataPacket packet;
    packet.fields = requests.fieldDefs();
    for (const Request& r : rows) {
      // The values follow the order of the field definitions in SetUp; a field added there needs
      // its value at the same place here.
      packet.rows.push_back({Variant(r.tipRegi), Variant(r.tipDocu), Variant(r.codEmpl), Variant(r.nomEmpl),
                             Variant(r.apeEmpl), Variant(r.gruSang), Variant(r.facSang), Variant(r.tipCarn),
                             Variant(r.revErso), Variant(r.obsErva), Variant(r.dtfNmbNive)});
      // The row is already in the packet, so numbering starts at 1. The text is kept by person, so
      // a second request for the same COD_EMPL replaces the first one's text.
      positions[r.codEmpl] = QStringLiteral("  PROFESIONAL ESPECIALIZADO %1  ").arg(packet.rows.size());
    }
    requests.loadPacket(packet);
  }

  // What the data module does when the report moves to a request: the person's photo and position.
  void positionDetail(DataSet& dataSet) {
    // The person comes from the data set's current row, so the cursor must already stand on the
    // new request.
    const double person = dataSet.fieldByName(QStringLiteral("COD_EMPL")).asFloat();
    loadPhotoOf(person);
    loadPositionOf(person);
  }

  void loadPhotoOf(std::optional<double> person) {
    DataPacket packet;
    packet.fields = photos.fieldDefs();
    // Without a person, or for one listed in withoutPhoto, the packet stays empty: the data set
    // then has no row at all, rather than a row with an empty picture.
    if (person && !withoutPhoto.contains(*person))
      packet.rows = {{Variant(std::int16_t{1}), Variant(*person), Variant(pictureBytes(photoColor(*person), 90, 120))}};
    photos.loadPacket(packet);
  }

  void loadPositionOf(std::optional<double> person) {
    DataPacket packet;
    packet.fields = position.fieldDefs();
    // A person load() never saw gets an empty position text, because the map lookup inserts one.
    if (person) packet.rows = {{Variant(positions[*person])}};
    position.loadPacket(packet);
  }

  std::optional<Variant> valueOf(const QString& name) {
    // Counts every name asked for, including those left unanswered below.
    ++valueRequests;
    if (name != QLatin1String("gStCodEmpl")) return std::nullopt;
    static const std::map<QString, QString> abbreviations{
        {QStringLiteral("C"), QStringLiteral("C.C. ")},
        {QStringLiteral("E"), QStringLiteral("C.E. ")},
        {QStringLiteral("T"), QStringLiteral("T.I. ")},
    };
    const QString type = requests.fieldByName(QStringLiteral("TIP_DOCU")).asString().left(1);
    const auto it = abbreviations.find(type);
    // Type C with 1234567 gives "C.C. 1.234.567"; a type missing from the table puts a single
    // blank before the number.
    return Variant((it == abbreviations.end() ? QStringLiteral(" ") : it->second) +
                   withThousands(requests.fieldByName(QStringLiteral("COD_EMPL")).asFloat()));
  }

  CardReportData data() {
    CardReportData d;
    d.requests = &requests;
    d.photos = &photos;
    d.company = &company;
    d.position = &position;
    d.logo = &logo;
    // The first request needs the same positioning as the later ones, or its card would be drawn
    // with the empty photo and position left by SetUp.
    d.OnFirst = [this](DataSet& ds) { positionDetail(ds); };
    d.OnNext = [this](DataSet& ds) { positionDetail(ds); };
    d.OnGetValue = [this](const QString& name) { return valueOf(name); };
    return d;
  }

  // Compares position and size separately, so a failure tells a shifted object from a resized one;
  // the tolerance absorbs floating-point rounding.
  static void expectRect(const QRectF& actual, const QRectF& expected, const QString& what) {
    constexpr double kTolerance = 1e-6;
    EXPECT_NEAR(actual.left(), expected.left(), kTolerance) << what.toStdString();
    EXPECT_NEAR(actual.top(), expected.top(), kTolerance) << what.toStdString();
    EXPECT_NEAR(actual.width(), expected.width(), kTolerance) << what.toStdString();
    EXPECT_NEAR(actual.height(), expected.height(), kTolerance) << what.toStdString();
  }

  // Whether anything was drawn for the object on the page.
  static bool drawn(const report::PageModel& page, const QString& objectName) {
    // A box is a variant of several kinds; the generic visitor needs each kind to have an
    // objectName.
    for (const report::Box& box : page.boxes)
      if (std::visit([&](const auto& b) { return b.objectName == objectName; }, box)) return true;
    return false;
  }

  const QString companyName = QStringLiteral("QUELMARA DEPARTAMENTAL DEL NORTE");
  // The company picture and the logo differ in size, so a search by pixel size in a written PDF
  // can tell them apart.
  const QByteArray companyPicture = pictureBytes(QColor(20, 120, 60), 200, 100);
  const QByteArray logoPicture = pictureBytes(QColor(0, 70, 140), 386, 77);

  ClientDataSet requests{QStringLiteral("QryNmVorel")};
  ClientDataSet photos{QStringLiteral("QryBiFoemp")};
  ClientDataSet company{QStringLiteral("QryGnEmpre")};
  ClientDataSet position{QStringLiteral("QryBiCargo")};
  ClientDataSet logo{QStringLiteral("CdsLogoEmpr")};
  // Filled by load() and read while the report moves through the requests.
  std::map<double, QString> positions;
  std::set<double> withoutPhoto;
  int valueRequests = 0;
};

}  // namespace card_layout_test
