// PDF and spreadsheet output read back: text with pdftotext (poppler-utils), fonts with pdffonts, pictures with
// pdfimages, cells from the workbook's XML.

#include "report_fixture.h"

#include "report/pdf_renderer.h"
#include "report/xlsx_renderer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace report_test;

namespace {

// Runs a tool without a shell, so paths need no quoting, and returns what it wrote to standard
// output. A tool that is not installed gives an empty string, and the caller's own checks then
// fail on the absent text. The wait ends after 30 seconds.
QString runTool(const QString& program, const QStringList& arguments) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return QString();
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

class PdfOutput : public ExampleCard {
 protected:
  void SetUp() override {
    // This override hides the base version, so the call is needed to fill the data set and build
    // the report.
    ExampleCard::SetUp();
    // A skip inside SetUp keeps the test body from running. Only pdftotext is looked up, as the
    // other tools come from the same package.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      GTEST_SKIP() << "poppler-utils (pdftotext, pdffonts, pdfimages) is not installed";
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("cards.pdf"));
  }
  // Deletes itself with its contents when the fixture is destroyed, so each test writes to a fresh
  // directory.
  QTemporaryDir dir;
  QString path;
};

TEST_F(PdfOutput, TextStaysTextOnEveryPage) {
  ASSERT_TRUE(writePdf(makeEngine()->prepare(), path));
  // The lone dash sends the text to standard output, where runTool() reads it, and -layout keeps
  // words of one line together.
  const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  const QStringList pages = text.split(u'\f');
  // pdftotext ends each page with a form feed, so three pages split into four parts, the last of
  // them empty.
  ASSERT_GE(pages.size(), 3);
  // The stored names have blanks around them ("  ANA " and "PEREZ  "), so this also shows that the
  // memo's Trim calls took effect.
  EXPECT_TRUE(pages[0].contains(QStringLiteral("ANA PEREZ"))) << pages[0].toStdString();
  EXPECT_TRUE(pages[0].contains(QStringLiteral("RH: A -")));
  EXPECT_TRUE(pages[0].contains(QStringLiteral("C.C. ANA")));
  EXPECT_TRUE(pages[1].contains(QStringLiteral("BRUNO DIAZ")));
  EXPECT_TRUE(pages[2].contains(QStringLiteral("RH: B")));
}

TEST_F(PdfOutput, PagesHaveTheLayoutsSizeAndTextSitsInItsBox) {
  ASSERT_TRUE(writePdf(makeEngine()->prepare(), path));
  // One page for each of the three people. The size check below converts at 72 points to 25.4 mm:
  // 55 mm is 155.9 points and 85 mm is 240.9.
  const QString info = runTool(QStringLiteral("pdfinfo"), {path});
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3")))) << info.toStdString();
  // 55 x 85 mm in whole points, as the PDF writer stores page sizes.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+156 x 241 pts")))) << info.toStdString();

  const QString bbox =
      runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                            QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
  // Finds a word's box and converts it from points to millimetres, measured from the upper left
  // corner of the page. The first match counts: ANA also stands in the "C.C. ANA" line further
  // down, while the checks need the one in the name box. An unknown word gives a null rectangle,
  // which the assertions below catch. The word goes into the pattern as it is, so it must not
  // contain regex characters.
  auto wordBox = [&](const QString& text) {
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">%1</word>")
            .arg(text));
    const QRegularExpressionMatch match = word.match(bbox);
    const double toMm = 25.4 / 72;
    return match.hasMatch() ? QRectF(QPointF(match.captured(1).toDouble(), match.captured(2).toDouble()) * toMm,
                                     QPointF(match.captured(3).toDouble(), match.captured(4).toDouble()) * toMm)
                            : QRectF();
  };
  const QRectF ana = wordBox(QStringLiteral("ANA"));
  const QRectF perez = wordBox(QStringLiteral("PEREZ"));
  ASSERT_FALSE(ana.isNull()) << bbox.toStdString();
  ASSERT_FALSE(perez.isNull()) << bbox.toStdString();
  // The name box is (2, 67, 51, 4): the centred line "ANA PEREZ" is symmetric about 27.5 mm, inside the box.
  EXPECT_NEAR((ana.left() + perez.right()) / 2, 27.5, 0.3);
  EXPECT_GT(ana.top(), 67);
  EXPECT_LT(perez.bottom(), 71);
}

TEST_F(PdfOutput, FontsAreEmbedded) {
  ASSERT_TRUE(writePdf(makeEngine()->prepare(), path));
  const QString fonts = runTool(QStringLiteral("pdffonts"), {path});
  // The first two lines are the column titles and a row of dashes.
  const QStringList rows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
  for (const QString& row : rows) {
    // The layout asks for Arial, and the check expects Liberation Sans in its place, so the result
    // depends on the fonts installed on the machine.
    EXPECT_TRUE(row.contains(QStringLiteral("LiberationSans"))) << row.toStdString();
    // Columns: name, type (two words), encoding, embedded, subset, unicode, object, generation.
    const QStringList cols = row.simplified().split(u' ');
    // A one-word type would move the later columns, so the count is checked before column 4 is
    // read as the embedded flag.
    ASSERT_EQ(cols.size(), 9) << row.toStdString();
    EXPECT_EQ(cols[4], QStringLiteral("yes")) << row.toStdString();
  }
}

TEST_F(PdfOutput, TheSharedLogoIsStoredOnceForAllPages) {
  // Five more people make eight cards. Each photo gets another colour, so no two photos are the
  // same picture and only the logo can be shared.
  for (int i = 0; i < 5; ++i) {
    people.append();
    people.fieldByName(QStringLiteral("NOM_EMPL")).setAsString(QStringLiteral("EXTRA %1").arg(i));
    people.fieldByName(QStringLiteral("FOTO")).setAsBytes(pictureBytes(QColor(10 * i, 20, 30), 60, 80));
    people.post();
  }
  ASSERT_TRUE(writePdf(makeEngine()->prepare(), path));
  const QStringList rows =
      runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
  // page num type width height ... object ID: the logo (120 x 24) on each of 8 pages, one object.
  std::set<QString> logoObjects;
  std::set<QString> photoObjects;
  int logoUses = 0;
  for (const QString& row : rows) {
    const QStringList cols = row.simplified().split(u' ');
    // The object's number and generation are columns 10 and 11, so at least twelve are needed.
    ASSERT_GE(cols.size(), 12);
    const QString object = cols[10] + u' ' + cols[11];
    // The pixel size tells the pictures apart: the logo is 120 x 24, each photo 60 x 80.
    if (cols[3] == QLatin1String("120") && cols[4] == QLatin1String("24")) {
      logoObjects.insert(object);
      ++logoUses;
    } else {
      // Everything that is not the logo lands here, a mask included, so the count of eight below
      // holds only while the pictures are stored without one.
      photoObjects.insert(object);
    }
  }
  EXPECT_EQ(logoUses, 8);
  EXPECT_EQ(logoObjects.size(), 1u);
  EXPECT_EQ(photoObjects.size(), 8u);
}

TEST_F(PdfOutput, StreamingToThePdfGivesTheSameDocument) {
  {
    // The inner block ends the renderer's life before pdftotext opens the file.
    PdfRenderer pdf(path);
    makeEngine()->prepare(pdf);
    EXPECT_EQ(pdf.pageCount(), 3);
  }
  const QString text = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("CARLA RUIZ")));
}

// The workbook's cells as "row:column=text", read from the sheet and the shared strings.
std::vector<QString> cellsOf(const QString& xlsx) {
  const QString strings =
      runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
  const QString sheet =
      runTool(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")});
  // Cells refer to shared strings by position, so this list must keep the order of the file. The
  // pattern takes plain entries only; one with formatted runs would be passed over and shift the
  // positions after it.
  QStringList shared;
  const QRegularExpression si(QStringLiteral("<si><t[^>]*>([^<]*)</t></si>"));
  for (auto it = si.globalMatch(strings); it.hasNext();) shared << it.next().captured(1);
  std::vector<QString> cells;
  // Takes only cells of the shared-string type; numeric and empty cells are left out of the
  // result.
  const QRegularExpression c(QStringLiteral("<c r=\"([A-Z]+)(\\d+)\"[^>]*t=\"s\"[^>]*><v>(\\d+)</v></c>"));
  for (auto it = c.globalMatch(sheet); it.hasNext();) {
    const auto m = it.next();
    // An index past the end of the list gives an empty text, which shows up as a difference in the
    // comparison.
    cells.push_back(m.captured(2) + u':' + m.captured(1) + u'=' + shared.value(m.captured(3).toInt()));
  }
  return cells;
}

TEST_F(PdfOutput, SpreadsheetRowsFollowTheTextBoxesLineUp) {
  if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) GTEST_SKIP() << "unzip is not installed";
  const QString xlsx = dir.filePath(QStringLiteral("cards.xlsx"));
  // Rows run on from page to page: three lines per card put the second person on rows 4 to 6 and
  // the third on 7 to 9.
  ASSERT_TRUE(writeXlsx(makeEngine()->prepare(), xlsx));
  // All three memos share column A (left 2 mm); three rows per card (tops 67, 76, 79).
  const std::vector<QString> expected{
      QStringLiteral("1:A=ANA PEREZ"),  QStringLiteral("2:A=C.C. ANA"),   QStringLiteral("3:A=RH: A -"),
      QStringLiteral("4:A=BRUNO DIAZ"), QStringLiteral("5:A=C.C. BRUNO"), QStringLiteral("6:A=RH: O +"),
      QStringLiteral("7:A=CARLA RUIZ"), QStringLiteral("8:A=C.C. CARLA"), QStringLiteral("9:A=RH: B")};
  EXPECT_EQ(cellsOf(xlsx), expected);
}

}  // namespace
