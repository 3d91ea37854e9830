// Print-ready sheets read back from the PDF: ten ID-1 cards on a Letter page, crop marks on the cut lines through
// the card corners (from the rasterised sheet, within 0.2 mm), and the backs in mirrored column order so that each
// back falls behind its front (from the text positions pdftotext reports).

#include "card_layout_fixture.h"

#include "report/card_sheets.h"
#include "report/report_engine.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <map>

using namespace card_layout_test;
using zentio::report::CardSheetRenderer;
using zentio::report::SheetLayout;
using zentio::report::SheetPaper;

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;

class CardSheets : public CardLayoutFixture {
 protected:
  void SetUp() override {
    CardLayoutFixture::SetUp();
    for (const char* tool : {"pdftoppm", "pdftotext", "pdfinfo"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
        GTEST_SKIP() << tool << " (poppler-utils) is not installed: the sheets cannot be read back";
      }
    }
  }

  // A landscape card page of 120 x 70 mm per request with its identification as one word.
  report::Report cardFaces() {
    report::Report r;
    r.name = QStringLiteral("frxPliego");
    report::ReportPage& page = r.addPage();
    page.paperWidth = 120;
    page.paperHeight = 70;
    page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 0;
    report::Band& band = page.addBand(report::BandKind::MasterData, QStringLiteral("MasterData1"), 70);
    band.dataSetName = QStringLiteral("QryNmVorel");
    band.startNewPage = true;
    band.add<report::MemoObject>(QStringLiteral("MemId"), 14, 12, 40, 6).text =
        QStringLiteral("ID[QryNmVorel.\"COD_EMPL\"]");
    return r;
  }

  QString writeSheets(int cards, bool mirrored, const QString& name) {
    std::vector<Request> rows(static_cast<std::size_t>(cards));
    for (int i = 0; i < cards; ++i) rows[static_cast<std::size_t>(i)].codEmpl = 100 + i;
    load(rows);
    report::Report faces = cardFaces();
    report::ReportEngine engine(faces);
    engine.addDataSet(QStringLiteral("QryNmVorel"), requests);
    QString file = dir.filePath(name);
    CardSheetRenderer sheets(file, SheetPaper::Letter, mirrored);
    engine.prepare(sheets);
    sheets.finish();
    EXPECT_EQ(sheets.cardCount(), cards);
    return file;
  }

  static QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
  }

  // The top-left corner in mm of every word "ID<n>" of a page, by n.
  static std::map<int, QPointF> wordsOf(const QString& pdf, int page) {
    const QString html =
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                          QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    std::map<int, QPointF> words;
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"[\\d.]+\" yMax=\"[\\d.]+\">ID(\\d+)</word>"));
    for (auto it = word.globalMatch(html); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      words[m.captured(3).toInt()] = QPointF(m.captured(1).toDouble() / kPtPerMm, m.captured(2).toDouble() / kPtPerMm);
    }
    return words;
  }

  QTemporaryDir dir;
};

TEST_F(CardSheets, TenCardsAPageAndTheBacksFallBehindTheirFronts) {
  const QString fronts = writeSheets(23, false, QStringLiteral("anversos.pdf"));
  const QString backs = writeSheets(23, true, QStringLiteral("reversos.pdf"));
  EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {fronts}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
  EXPECT_TRUE(run(QStringLiteral("pdfinfo"), {fronts}).contains(QStringLiteral("612 x 792 pts")));

  const SheetLayout front = report::sheetLayout(SheetPaper::Letter, false, false);
  const SheetLayout back = report::sheetLayout(SheetPaper::Letter, false, true);
  ASSERT_EQ(front.perSheet(), 10);
  for (int page = 1; page <= 3; ++page) {
    SCOPED_TRACE(page);
    const std::map<int, QPointF> f = wordsOf(fronts, page);
    const std::map<int, QPointF> b = wordsOf(backs, page);
    ASSERT_EQ(f.size(), page < 3 ? 10u : 3u);
    ASSERT_EQ(b.size(), f.size());
    for (const auto& [id, at] : f) {
      const int index = (id - 100) % 10;
      SCOPED_TRACE(id);
      ASSERT_TRUE(b.count(id));
      const QRectF frontTrim = front.trimBox(index);
      const QRectF backTrim = back.trimBox(index);
      EXPECT_TRUE(frontTrim.contains(at));
      // The back sits where the front's place falls when the sheet turns on its long edge.
      EXPECT_NEAR(backTrim.left(), front.sheet.width() - frontTrim.right(), 1e-9);
      EXPECT_NEAR(b.at(id).x() - backTrim.left(), at.x() - frontTrim.left(), 0.2);
      EXPECT_NEAR(b.at(id).y(), at.y(), 0.2);
    }
  }
}

// Dark pixels along a line of the rasterised sheet (a row or a column), as the centres of their runs in mm.
std::vector<double> marksAlong(const QImage& image, bool row, double atMm, double pxPerMm) {
  std::vector<double> centres;
  const int fixed = static_cast<int>(std::lround(atMm * pxPerMm));
  const int length = row ? image.width() : image.height();
  int start = -1;
  for (int i = 0; i <= length; ++i) {
    const bool dark = i < length && qGray(row ? image.pixel(i, fixed) : image.pixel(fixed, i)) < 128;
    if (dark && start < 0) start = i;
    if (!dark && start >= 0) {
      centres.push_back((start + i - 1) / 2.0 / pxPerMm);
      start = -1;
    }
  }
  return centres;
}

TEST_F(CardSheets, CropMarksRunOnTheCutLinesThroughTheCardCorners) {
  const QString fronts = writeSheets(10, false, QStringLiteral("marcas.pdf"));
  run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-r"), QStringLiteral("400"), QStringLiteral("-gray"), QStringLiteral("-png"),
       QStringLiteral("-singlefile"), fronts, dir.filePath(QStringLiteral("marcas"))});
  const QImage sheet(dir.filePath(QStringLiteral("marcas.png")));
  ASSERT_FALSE(sheet.isNull()) << QDir(dir.path()).entryList().join(u' ').toStdString();
  const double pxPerMm = 400 / 25.4;
  const SheetLayout layout = report::sheetLayout(SheetPaper::Letter, false, false);
  const std::vector<double> xs = layout.cutsX();
  const std::vector<double> ys = layout.cutsY();
  // Every corner of every card lies on one vertical and one horizontal cut line.
  for (int i = 0; i < layout.perSheet(); ++i) {
    const QRectF trim = layout.trimBox(i);
    EXPECT_TRUE(std::count(xs.begin(), xs.end(), trim.left()) && std::count(xs.begin(), xs.end(), trim.right()));
    EXPECT_TRUE(std::count(ys.begin(), ys.end(), trim.top()) && std::count(ys.begin(), ys.end(), trim.bottom()));
  }
  // The marks of the vertical cuts, read across the top and the bottom margin.
  for (const double y : {ys.front() - report::kCropMarkGap - 1.0, ys.back() + report::kCropMarkGap + 1.0}) {
    const std::vector<double> found = marksAlong(sheet, true, y, pxPerMm);
    ASSERT_EQ(found.size(), xs.size()) << y;
    for (std::size_t k = 0; k < xs.size(); ++k) EXPECT_NEAR(found[k], xs[k], 0.2) << y;
  }
  // The marks of the horizontal cuts, read down the left and the right margin.
  for (const double x : {xs.front() - report::kCropMarkGap - 2.0, xs.back() + report::kCropMarkGap + 2.0}) {
    const std::vector<double> found = marksAlong(sheet, false, x, pxPerMm);
    ASSERT_EQ(found.size(), ys.size()) << x;
    for (std::size_t k = 0; k < ys.size(); ++k) EXPECT_NEAR(found[k], ys[k], 0.2) << x;
  }
  // Nothing of the marks reaches into the bleed around the grid.
  for (const double y : {ys.front() - 1.0, ys.back() + 1.0}) EXPECT_TRUE(marksAlong(sheet, true, y, pxPerMm).empty());
}

}  // namespace
