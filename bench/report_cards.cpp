// The report engine against drawing the same elements with plain QPainter on a QPdfWriter, in the same run:
// 1,000 portrait cards (each with its own photo and the shared logo, a few memos), the memory the engine grows
// by over 10,000 cards streamed to PDF, and 1,000 rows of a list on Letter pages. Prints the ratios.

#include "db/client_dataset.h"
#include "report/pdf_renderer.h"
#include "report/report_engine.h"
#include "report/units.h"

#include "measure.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <fstream>
#include <string>

using namespace zentio::report;
using zentio::db::ClientDataSet;
using zentio::db::DataPacket;
using zentio::db::FieldType;
using zentio::db::Variant;

namespace {

using namespace zentio::bench;

// Returns the image as file bytes in the given format, the form in which a picture field or a
// shared picture holds it. 85 is Qt's quality setting, on a scale to 100.
QByteArray encode(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 85);
  return bytes;
}

// A different picture for each i, so no card can reuse another's. The hues step by 37 and 53
// degrees, so i = 10 gives a background hue of 370 % 360 = 10. They repeat after 360 pictures, but
// the number written on each still differs.
QByteArray photoFor(int i) {
  QImage image(120, 160, QImage::Format_RGB32);
  image.fill(QColor::fromHsv(i * 37 % 360, 120, 200));
  QPainter painter(&image);
  painter.setBrush(QColor::fromHsv(i * 53 % 360, 200, 120));
  painter.drawEllipse(30, 20, 60, 70);
  painter.drawText(QRect(0, 120, 120, 40), Qt::AlignCenter, QString::number(i));
  // The painter has to finish before the image is encoded, and before both go out of scope.
  painter.end();
  return encode(image, "JPG");
}

// Needs the application object to exist, since it draws text. At 386 by 77 pixels it is about 5:1,
// the shape of the 32 by 6.4 mm frame on the card.
QByteArray logo() {
  QImage image(386, 77, QImage::Format_RGB32);
  image.fill(QColor(0, 70, 140));
  QPainter painter(&image);
  painter.setPen(Qt::white);
  painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("QUELMARA"));
  painter.end();
  return encode(image, "PNG");
}

// Fills the dataset with count made-up people. The photos are drawn and encoded here, before any
// timer starts or memory is read, so their cost falls on neither side of the comparison.
void loadPeople(ClientDataSet& people, int count) {
  people.fieldDefs() = {{"NOM_EMPL", FieldType::String, 40}, {"APE_EMPL", FieldType::String, 40},
                        {"COD_EMPL", FieldType::Float},      {"NOM_CARG", FieldType::String, 60},
                        {"GRU_SANG", FieldType::String, 2},  {"FOTO", FieldType::Blob}};
  // Each row's values follow the order of the field definitions above; a new field needs its value
  // at the same place in the row.
  DataPacket packet;
  packet.fields = people.fieldDefs();
  for (int i = 0; i < count; ++i)
    packet.rows.push_back({Variant(QStringLiteral("NOMBRE%1 SEGUNDO").arg(i)),
                           Variant(QStringLiteral("APELLIDO%1").arg(i)), Variant(1000000.0 + i),
                           Variant(QStringLiteral("PROFESIONAL ESPECIALIZADO %1").arg(i % 40)), Variant("O"),
                           Variant(photoFor(i))});
  people.loadPacket(packet);
}

// Adds a text element at a position in millimetres within the band. White and centred suits the
// card's blue block; the list changes both through the returned reference, which is to the object
// the band holds.
MemoObject& memo(Band& band, const char* name, double l, double t, double w, double h, const char* text, double size,
                 bool bold) {
  auto& m = band.add<MemoObject>(QString::fromLatin1(name), l, t, w, h);
  m.text = QString::fromUtf8(text);
  m.font = {QStringLiteral("Arial"), size, bold, false, false, Qt::white};
  m.hAlign = HAlign::Center;
  return m;
}

// The card layout that plainCards repeats by hand. Positions, sizes and texts must be changed in
// both, or the two sides no longer draw the same thing.
Report cardReport(const QByteArray& logoBytes) {
  Report report;
  report.sharedPictures[QStringLiteral("Logo")] = logoBytes;
  ReportPage& page = report.addPage();
  page.paperWidth = 54;
  page.paperHeight = 86;
  page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 0;
  // The band is as high as the paper and the margins are zero, so one record fills one page;
  // startNewPage puts the next record on a page of its own.
  Band& card = page.addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 86);
  card.dataSetName = QStringLiteral("QryNmVorel");
  card.startNewPage = true;
  // Covers the card from 67 mm to its lower edge at 86. The memos lie inside it, and their white
  // text would not show on bare paper.
  card.add<ShapeObject>(QStringLiteral("Block"), 0, 67, 54, 19).fill = QColor(0, 70, 140);
  auto& logoPicture = card.add<PictureObject>(QStringLiteral("Logo"), 11, 5, 32, 6.4);
  // The logo is found by name among the report's shared pictures, so it is stored once for all
  // cards, while the photo below comes from the current record's FOTO field.
  logoPicture.source = PictureSource::Shared;
  logoPicture.sharedName = QStringLiteral("Logo");
  auto& photo = card.add<PictureObject>(QStringLiteral("Photo"), 12, 19, 30, 40);
  photo.source = PictureSource::Field;
  photo.dataSetName = QStringLiteral("QryNmVorel");
  photo.fieldName = QStringLiteral("FOTO");
  memo(card, "Name", 2, 68, 50, 4, "[Trim(QryNmVorel.\"NOM_EMPL\") + ' ' + Trim(QryNmVorel.\"APE_EMPL\")]", 8, true);
  memo(card, "Position", 2, 73, 50, 3.5, "[Trim(QryNmVorel.\"NOM_CARG\")]", 7, true);
  // Text outside the brackets is printed as it stands and the bracketed part is replaced by the
  // record's value: "C.C. 1000005" for the sixth person.
  memo(card, "Ident", 2, 77, 50, 3.5, "C.C. [QryNmVorel.\"COD_EMPL\"]", 7, true);
  memo(card, "Blood", 2, 80, 50, 3.5, "RH: [QryNmVorel.\"GRU_SANG\"] +", 7, true);
  return report;
}

// The same card drawn by hand: what any program would do without an engine.
void plainCards(ClientDataSet& people, const QImage& logoImage, const QString& path) {
  QPdfWriter writer(path);
  // With the writer at the layout's resolution, one painter unit is one layout pixel, and the
  // factor k below turns millimetres into painter units.
  writer.setResolution(static_cast<int>(kLayoutDpi));
  // ExactMatch keeps Qt from swapping the 54 by 86 mm page for a standard size close to it.
  writer.setPageLayout(QPageLayout(QPageSize(QSizeF(54, 86), QPageSize::Millimeter, {}, QPageSize::ExactMatch),
                                   QPageLayout::Portrait, QMarginsF()));
  QPainter painter(&writer);
  const double k = kLayoutPixelsPerMm;
  auto rect = [k](double l, double t, double w, double h) { return QRectF(l * k, t * k, w * k, h * k); };
  // Liberation Sans has the same character widths as Arial, which the report asks for, so lines
  // come out equally long.
  QFont bold8(QStringLiteral("Liberation Sans"));
  bold8.setPointSizeF(8);
  bold8.setBold(true);
  QFont bold7 = bold8;
  bold7.setPointSizeF(7);
  bool firstPage = true;
  for (people.first(); !people.eof(); people.next()) {
    // The writer opens with a page already there, so a new one is asked for only from the second
    // record on: 1,000 people give 1,000 pages.
    if (!firstPage) writer.newPage();
    firstPage = false;
    painter.fillRect(rect(0, 67, 54, 19), QColor(0, 70, 140));
    painter.drawImage(rect(11, 5, 32, 6.4), logoImage);
    // Decoded anew for each card and so part of the plain time. The logo arrives already decoded.
    const QImage photo = QImage::fromData(people.fieldByName(QStringLiteral("FOTO")).asBytes());
    painter.drawImage(rect(12, 19, 30, 40), photo);
    painter.setPen(Qt::white);
    painter.setFont(bold8);
    // The text boxes are the report's memos drawn in a little: the name memo at 2, 68 and 50 mm
    // wide becomes 2.5, 68.3 and 49 mm wide.
    painter.drawText(rect(2.5, 68.3, 49, 3.5), Qt::AlignHCenter | Qt::TextWordWrap,
                     people.fieldByName(QStringLiteral("NOM_EMPL")).asString().trimmed() + u' ' +
                         people.fieldByName(QStringLiteral("APE_EMPL")).asString().trimmed());
    painter.setFont(bold7);
    painter.drawText(rect(2.5, 73.3, 49, 3), Qt::AlignHCenter | Qt::TextWordWrap,
                     people.fieldByName(QStringLiteral("NOM_CARG")).asString().trimmed());
    painter.drawText(rect(2.5, 77.3, 49, 3), Qt::AlignHCenter | Qt::TextWordWrap,
                     QStringLiteral("C.C. ") + people.fieldByName(QStringLiteral("COD_EMPL")).asString());
    painter.drawText(
        rect(2.5, 80.3, 49, 3), Qt::AlignHCenter | Qt::TextWordWrap,
        QStringLiteral("RH: ") + people.fieldByName(QStringLiteral("GRU_SANG")).asString() + QStringLiteral(" +"));
  }
  // Ending the painter completes the PDF, so this too is inside the measured time.
  painter.end();
}

Report listReport(const QByteArray& logoBytes) {
  Report report;
  report.sharedPictures[QStringLiteral("Logo")] = logoBytes;
  ReportPage& page = report.addPage();
  page.paperWidth = 215.9;
  page.paperHeight = 279.4;
  Band& header = page.addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 25);
  auto& picture = header.add<PictureObject>(QStringLiteral("Logo"), 0, 0, 40, 20);
  picture.source = PictureSource::Shared;
  picture.sharedName = QStringLiteral("Logo");
  // Returns the memo it changed, so a caller can go on from there: the footer text is first set to
  // the left like the others and then to the right.
  auto black = [](MemoObject& m) -> MemoObject& {
    m.font.color = Qt::black;
    m.hAlign = HAlign::Left;
    return m;
  };
  black(memo(header, "Title", 40, 3, 120, 5, "Módulo - Generación de Carné QLM", 10, true));
  black(memo(header, "Page", 170, 8, 26, 4, "Página: [PAGE#]", 6, true));
  black(memo(header, "Date", 170, 12, 26, 4, "Fecha: [DATE]", 6, true));
  Band& footer = page.addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 4);
  black(memo(footer, "Prog", 0, 0, 40, 4, "ZentiO: ZNmVorel", 8, false)).hAlign = HAlign::Right;
  // Printed once per person; its height of 12 mm is the step by which plainList moves down.
  Band& row = page.addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 12);
  row.dataSetName = QStringLiteral("QryNmVorel");
  black(memo(row, "Id", 0, 1, 31, 5, "[QryNmVorel.\"COD_EMPL\"]", 8, false));
  black(memo(row, "Name", 32, 1, 110, 5, "[Trim(QryNmVorel.\"NOM_EMPL\") + ' ' + Trim(QryNmVorel.\"APE_EMPL\")]", 8,
             false));
  black(memo(row, "Cargo", 32, 6, 110, 5, "[QryNmVorel.\"NOM_CARG\"]", 8, false));
  black(memo(row, "Blood", 150, 1, 40, 5, "[QryNmVorel.\"GRU_SANG\"]", 8, false));
  // 195.9 mm is the Letter width of 215.9 less 10 mm on each side, and ends where the hand-drawn
  // rule does, at 205.9.
  auto& rule = row.add<LineObject>(QStringLiteral("Rule"), 0, 11.5, 195.9, 0);
  rule.frame.width = 1;
  return report;
}

void plainList(ClientDataSet& people, const QImage& logoImage, const QString& path) {
  QPdfWriter writer(path);
  writer.setResolution(static_cast<int>(kLayoutDpi));
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF()));
  QPainter painter(&writer);
  const double k = kLayoutPixelsPerMm;
  // Adds the left margin of 10 mm but no top margin, so vertical positions are counted from the
  // paper's edge.
  auto rect = [k](double l, double t, double w, double h) { return QRectF((10 + l) * k, t * k, w * k, h * k); };
  QFont f10(QStringLiteral("Liberation Sans"));
  f10.setPointSizeF(10);
  f10.setBold(true);
  QFont f6 = f10;
  f6.setPointSizeF(6);
  QFont f8(QStringLiteral("Liberation Sans"));
  f8.setPointSizeF(8);
  int pageNo = 0;
  double y = 0;
  // Draws the header and footer and sets y to the first row. pageNo goes up before it is printed,
  // so pages count from 1, and the first call asks for no new page.
  auto startPage = [&] {
    if (pageNo++ > 0) writer.newPage();
    painter.drawImage(rect(0, 10, 40, 20), logoImage);
    painter.setFont(f10);
    painter.drawText(rect(40.5, 13.3, 119, 4.4), Qt::TextWordWrap, QStringLiteral("Módulo - Generación de Carné QLM"));
    painter.setFont(f6);
    painter.drawText(rect(170.5, 18.3, 25, 3.4), Qt::TextWordWrap, QStringLiteral("Página: %1").arg(pageNo));
    painter.drawText(rect(170.5, 22.3, 25, 3.4), Qt::TextWordWrap,
                     QStringLiteral("Fecha: ") + QDate::currentDate().toString());
    painter.setFont(f8);
    painter.drawText(rect(0.5, 265.7, 39, 3.4), Qt::AlignRight, QStringLiteral("ZentiO: ZNmVorel"));
    // 10 mm of top margin and 25 mm of header.
    y = 35;
  };
  startPage();
  painter.setPen(Qt::black);
  for (people.first(); !people.eof(); people.next()) {
    // Rows must end above the footer: 279.4 - 10 - 4 = 265.4. From y = 35 the nineteenth row
    // starts at 251 and ends at 263; the next would end at 275 and goes to a new page. So 19 rows
    // fit, and 1,000 rows take 53 pages.
    if (y + 12 > 265.4) startPage();
    painter.setFont(f8);
    painter.drawText(rect(0.5, y + 1.3, 30, 4.4), Qt::TextWordWrap,
                     people.fieldByName(QStringLiteral("COD_EMPL")).asString());
    painter.drawText(rect(32.5, y + 1.3, 109, 4.4), Qt::TextWordWrap,
                     people.fieldByName(QStringLiteral("NOM_EMPL")).asString().trimmed() + u' ' +
                         people.fieldByName(QStringLiteral("APE_EMPL")).asString().trimmed());
    painter.drawText(rect(32.5, y + 6.3, 109, 4.4), Qt::TextWordWrap,
                     people.fieldByName(QStringLiteral("NOM_CARG")).asString());
    painter.drawText(rect(150.5, y + 1.3, 39, 4.4), Qt::TextWordWrap,
                     people.fieldByName(QStringLiteral("GRU_SANG")).asString());
    painter.drawLine(QPointF(10 * k, (y + 11.5) * k), QPointF(205.9 * k, (y + 11.5) * k));
    y += 12;
  }
  painter.end();
}

}  // namespace

int main(int argc, char** argv) {
  // Must be set before the application object is made, because Qt picks its platform plugin there.
  // Offscreen lets the bench run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString dir = QDir::tempPath();
  const QByteArray logoBytes = logo();
  const QImage logoImage = QImage::fromData(logoBytes);

  {
    ClientDataSet people(QStringLiteral("QryNmVorel"));
    loadPeople(people, 1000);
    Report report = cardReport(logoBytes);
    const QString enginePdf = dir + QStringLiteral("/bench_cards_engine.pdf");
    const QString plainPdf = dir + QStringLiteral("/bench_cards_plain.pdf");
    // Engine and renderer are made and destroyed within each run, so their set-up and tear-down
    // are timed as well. The report and the dataset are reused.
    auto engineRun = [&] {
      ReportEngine engine(report);
      engine.addDataSet(QStringLiteral("QryNmVorel"), people);
      PdfRenderer pdf(enginePdf);
      engine.prepare(pdf);
    };
    engineRun();  // warm the font caches for both sides
    // Each side keeps the shortest of three runs, which leaves out runs slowed by other work on
    // the machine.
    const double plain = bestOf(3, [&] { plainCards(people, logoImage, plainPdf); });
    const double engine = bestOf(3, engineRun);
    std::printf("cards x1000 to PDF: engine %.0f ms, plain QPainter %.0f ms, ratio %.2fx (goal <= 1.33x)\n", engine,
                plain, engine / plain);
    std::printf("  PDF size: engine %lld KB, plain %lld KB\n", QFile(enginePdf).size() / 1024,
                QFile(plainPdf).size() / 1024);
  }
  {
    ClientDataSet people(QStringLiteral("QryNmVorel"));
    loadPeople(people, 10000);
    Report report = cardReport(logoBytes);
    // Read with the 10,000 people and their photos already loaded, so the growth leaves them out.
    // The reset has to follow, or VmHWM would still hold any higher peak from the card runs above.
    const long before = statusKb("VmRSS");
    resetPeak();
    {
      ReportEngine engine(report);
      engine.addDataSet(QStringLiteral("QryNmVorel"), people);
      PdfRenderer pdf(dir + QStringLiteral("/bench_cards_10000.pdf"));
      engine.prepare(pdf);
    }
    // The peak stays at its highest value after the engine and the renderer have freed their
    // memory, so it can be read once they are gone. Both figures are in kB: a growth of 20480
    // prints as 20.0 MB.
    const long peak = statusKb("VmHWM");
    std::printf("cards x10000 streamed to PDF: peak memory growth %.1f MB (goal < 50 MB)\n", (peak - before) / 1024.0);
  }
  {
    ClientDataSet people(QStringLiteral("QryNmVorel"));
    loadPeople(people, 1000);
    Report report = listReport(logoBytes);
    const QString enginePdf = dir + QStringLiteral("/bench_list_engine.pdf");
    int pages = 0;
    auto engineRun = [&] {
      ReportEngine engine(report);
      engine.addDataSet(QStringLiteral("QryNmVorel"), people);
      PdfRenderer pdf(enginePdf);
      engine.prepare(pdf);
      pages = pdf.pageCount();
    };
    // An untimed first run, as with the cards, so that neither side pays for loading the fonts.
    engineRun();
    const double plain =
        bestOf(3, [&] { plainList(people, logoImage, dir + QStringLiteral("/bench_list_plain.pdf")); });
    const double engine = bestOf(3, engineRun);
    std::printf("list x1000 rows on %d Letter pages: engine %.0f ms, plain QPainter %.0f ms, ratio %.2fx\n", pages,
                engine, plain, engine / plain);
  }
  return 0;
}
