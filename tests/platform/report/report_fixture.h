/*
 * Provides a fixture that prints one card page per person, for the tests of output and of saved
 * templates. SetUp loads the data set and then builds the report; makeEngine() joins the two in a
 * new engine. While the engine steps through the records, the BeforePrint hooks and OnGetValue
 * read the current record from the same data set, so it must be registered with the engine that
 * prints. These functions capture the fixture itself, so no engine made here may be used after the
 * fixture is gone.
 */
#pragma once

// A small example card layout that uses every feature of the engine, over a local data set of three people.

#include "db/client_dataset.h"
#include "report/report_engine.h"
#include "report/report_template.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace report_test {

using namespace zentio::report;
using zentio::db::ClientDataSet;
using zentio::db::DataPacket;
using zentio::db::FieldType;
using zentio::db::Variant;

// An opaque picture of one colour with a mark, encoded as PNG (opaque: the PDF stores it without a mask).
inline QByteArray pictureBytes(QColor color, int width, int height, const char* format = "PNG") {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(color);
  QPainter painter(&image);
  painter.fillRect(0, 0, width / 3, height / 3, Qt::white);
  // Painting has to be finished before the image is saved. The mark covers the upper left third in
  // each direction, 20 x 26 pixels of a 60 x 80 picture.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

class ExampleCard : public ::testing::Test {
 protected:
  void SetUp() override {
    // The rows below give their values by position, so a change in the order of these fields must
    // be repeated in each row.
    people.fieldDefs() = {{"NOM_EMPL", FieldType::String, 40}, {"APE_EMPL", FieldType::String, 40},
                          {"TIP_CARN", FieldType::String, 1},  {"GRU_SANG", FieldType::String, 2},
                          {"FAC_SANG", FieldType::String, 3},  {"FOTO", FieldType::Blob}};
    DataPacket packet;
    packet.fields = people.fieldDefs();
    // Each person covers different cases: ANA has blanks to trim and a negative factor, BRUNO has
    // a card type without a strip colour of its own, and CARLA has an empty factor.
    packet.rows = {
        {Variant("  ANA "), Variant("PEREZ  "), Variant("C"), Variant("A"), Variant("RH-"),
         Variant(pictureBytes(Qt::red, 60, 80))},
        {Variant("BRUNO"), Variant("DIAZ"), Variant("X"), Variant("O"), Variant("RH+"),
         Variant(pictureBytes(Qt::green, 60, 80))},
        {Variant("CARLA"), Variant("RUIZ"), Variant("F"), Variant("B"), Variant(""),
         Variant(pictureBytes(Qt::blue, 60, 80))},
    };
    people.loadPacket(packet);
    buildReport();
  }

  void buildReport() {
    report.name = QStringLiteral("ExampleCard");
    report.sharedPictures[QStringLiteral("Logo")] = pictureBytes(QColor(0, 70, 140), 120, 24);
    // This value does not reach the page: the OnGetValue handler in makeEngine() answers for the
    // same name, and the card prints "C.C. ANA" instead.
    report.variables.push_back({QStringLiteral("gStCodEmpl"), QStringLiteral(" Reporte"), QString()});
    ReportPage& page = report.addPage();
    page.paperWidth = 55;
    page.paperHeight = 85;
    page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 0;
    // The band is as high as the page without margins, so one card fills it completely.
    Band& card = page.addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 85);
    card.dataSetName = QStringLiteral("QryPeople");
    card.startNewPage = true;

    // Spans 66 to 85, so the bottom alignment leaves it exactly where it is designed.
    auto& block = card.add<ShapeObject>(QStringLiteral("Block"), 0, 66, 55, 19);
    block.align = BandAlign::Bottom;
    block.fill = QColor(0, 70, 140);
    auto& logo = card.add<PictureObject>(QStringLiteral("Logo"), 11.2, 5, 32.7, 6.5);
    logo.source = PictureSource::Shared;
    logo.sharedName = QStringLiteral("Logo");
    // The 30 x 40 box has the same 3:4 shape as the 60 x 80 pictures, so a photo that keeps its
    // aspect fills it.
    auto& photo = card.add<PictureObject>(QStringLiteral("Photo"), 12.5, 19, 30, 40);
    photo.source = PictureSource::Field;
    photo.dataSetName = QStringLiteral("QryPeople");
    photo.fieldName = QStringLiteral("FOTO");
    photo.center = true;
    auto& name = card.add<MemoObject>(QStringLiteral("Name"), 2, 67, 51, 4);
    name.text = QStringLiteral("[Trim(QryPeople.\"NOM_EMPL\") + ' ' + Trim(QryPeople.\"APE_EMPL\")]");
    name.font = {QStringLiteral("Arial"), 8, true, false, false, Qt::white};
    name.hAlign = HAlign::Center;
    name.frame.bottom = true;
    name.frame.color = Qt::white;
    auto& id = card.add<MemoObject>(QStringLiteral("Ident"), 2, 76, 51, 3.5);
    id.text = QStringLiteral("[gStCodEmpl]");
    id.font = {QStringLiteral("Arial"), 7, true, false, false, Qt::white};
    id.hAlign = HAlign::Center;
    // No text is set here; the BeforePrint hook below writes it for each record.
    auto& blood = card.add<MemoObject>(QStringLiteral("Blood"), 2, 79, 51, 3.5);
    blood.font = id.font;
    blood.hAlign = HAlign::Center;
    auto& strip = card.add<ShapeObject>(QStringLiteral("Strip"), 40, 1, 14, 3);
    strip.fill = Qt::black;
    auto& rule = card.add<LineObject>(QStringLiteral("Rule"), 2, 62, 51, 0);
    rule.frame.width = 2;

    // The layout's per-record rules: the blood line, and a strip colour by template that carries over to the
    // next card when a template sets none.
    blood.BeforePrint = [this](ReportObject& object) {
      const QString factor = people.fieldByName(QStringLiteral("FAC_SANG")).asString();
      QString text = QStringLiteral("RH: ") + people.fieldByName(QStringLiteral("GRU_SANG")).asString();
      if (factor == QLatin1String("RH+")) text += QStringLiteral(" +");
      if (factor == QLatin1String("RH-")) text += QStringLiteral(" -");
      static_cast<MemoObject&>(object).text = text;
    };
    // Changes the strip in the band itself, which is why a colour lasts until another card sets
    // one. ANA (C) turns the black strip orange, BRUNO (X) sets nothing and stays orange, and
    // CARLA (F) turns it to 102, 204, 204. The strip is found by name, so renaming it above needs
    // the same change here.
    card.BeforePrint = [this](Band& band) {
      const QString tip = people.fieldByName(QStringLiteral("TIP_CARN")).asString();
      auto* stripObject = band.findObject(QStringLiteral("Strip"));
      if (tip == QLatin1String("C")) stripObject->fill = QColor(255, 102, 0);
      if (tip == QLatin1String("F")) stripObject->fill = QColor(102, 204, 204);
    };
  }

  std::unique_ptr<ReportEngine> makeEngine() {
    auto engine = std::make_unique<ReportEngine>(report);
    engine->addDataSet(QStringLiteral("QryPeople"), people);
    // Answers for a single name and returns nullopt for the rest, which leaves those to the
    // engine. The name is read at the moment of the call, so the text follows the current record:
    // "  ANA " becomes "C.C. ANA".
    engine->OnGetValue = [this](const QString& name) -> std::optional<Variant> {
      if (name != QLatin1String("gStCodEmpl")) return std::nullopt;
      return Variant(QStringLiteral("C.C. ") + people.fieldByName(QStringLiteral("NOM_EMPL")).asString().trimmed());
    };
    return engine;
  }

  // The data set's own name is not QryPeople. The band, the photo and the memos find it by the
  // name that makeEngine() passes to addDataSet.
  ClientDataSet people{QStringLiteral("QryNmVorel")};
  Report report;
};

}  // namespace report_test
