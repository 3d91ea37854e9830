/*
 * Lays out small reports built in code and compares the text and millimetre positions of the
 * resulting boxes with values worked out by hand. ListLayout covers page breaks and repeated
 * bands, StretchLayout covers text that grows inside one band, and the last two tests build their
 * own report for units and paper orientation. In both fixtures SetUp builds the default design, a
 * test then changes it, and run() makes a fresh engine from the report as it stands, so changes
 * must come before run(). Expected positions derive from the heights and margins set in SetUp, so
 * a changed number there affects several tests.
 */
#include "db/client_dataset.h"
#include "platform/util/qt_print.h"
#include "report/report_engine.h"

#include <gtest/gtest.h>

using namespace zentio::report;
using zentio::db::ClientDataSet;
using zentio::db::DataPacket;
using zentio::db::FieldType;
using zentio::db::Variant;

namespace {

// A list over N numbered rows on a 100 x 100 mm page with 10 mm margins: page header 10 mm, page footer 5 mm,
// a column header reprinted on every page, 10 mm rows each followed by a 5 mm child, a summary.
class ListLayout : public ::testing::Test {
 protected:
  // Replaces the rows of an earlier call, so a test can call it again after SetUp: load(0) leaves
  // a record count of 0, not 12. Rows are numbered from 1 so that the stored text and the printed
  // line number agree.
  void load(int rows) {
    data.fieldDefs() = {{"N", FieldType::Integer}, {"TEXT", FieldType::String, 200}};
    DataPacket packet;
    // The packet carries the same columns as the data set, and each row below gives its values in
    // that order: N, then TEXT.
    packet.fields = data.fieldDefs();
    for (int i = 1; i <= rows; ++i) packet.rows.push_back({Variant(i), Variant(QStringLiteral("row %1").arg(i))});
    data.loadPacket(packet);
  }

  void SetUp() override {
    load(12);
    ReportPage& page = report.addPage();
    // The margins are not set here: the 10 mm that the expected positions count on are the page's
    // defaults.
    page.paperWidth = page.paperHeight = 100;
    Band& header = page.addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 10);
    header.add<MemoObject>(QStringLiteral("PageNo"), 0, 0, 80, 5).text =
        QStringLiteral("Página: [PAGE#] de [TOTALPAGES#]");
    page.addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 5)
        .add<MemoObject>(QStringLiteral("Foot"), 0, 0, 80, 5)
        .text = QStringLiteral("pie [PAGE#]");
    page.addBand(BandKind::Header, QStringLiteral("Header1"), 5)
        .add<MemoObject>(QStringLiteral("Col"), 0, 0, 80, 5)
        .text = QStringLiteral("Columna");
    Band& row = page.addBand(BandKind::MasterData, QStringLiteral("MasterData1"), 10);
    row.dataSetName = QStringLiteral("QryList");
    // The link goes by name, so Child1 can be added after this line. The child prints after each
    // row while that row's record is current, which lets its memo read the same N.
    row.childName = QStringLiteral("Child1");
    // The line number runs on across pages: the first row of page 2 prints "row 5 5", not "row 5
    // 1".
    row.add<MemoObject>(QStringLiteral("Text"), 0, 0, 80, 5).text = QStringLiteral("[QryList.\"TEXT\"] [LINE#]");
    page.addBand(BandKind::Child, QStringLiteral("Child1"), 5)
        .add<MemoObject>(QStringLiteral("Count"), 0, 0, 80, 5)
        .text = QStringLiteral("child of [QryList.\"N\"]");
    page.addBand(BandKind::Summary, QStringLiteral("Summary1"), 5)
        .add<MemoObject>(QStringLiteral("Total"), 0, 0, 80, 5)
        .text = QStringLiteral("Número de Registros de Detalle: [COUNT(MasterData1)]");
  }

  // The engine gets the data set under the name QryList, which is the one the master band and the
  // memo expressions use. A rename has to reach all three places.
  Document run() {
    ReportEngine engine(report);
    engine.addDataSet(QStringLiteral("QryList"), data);
    return engine.prepare();
  }

  // Gathers the boxes of one page in printing order, so comparing the whole vector checks the
  // number and order of rows as well as their text.
  static std::vector<QString> textsOf(const PageModel& page, const QString& name) {
    std::vector<QString> out;
    for (const TextBox* box : page.texts(name)) out.push_back(box->plainText());
    return out;
  }

  ClientDataSet data{QStringLiteral("QryList")};
  Report report;
};

// The total in "Página: 1 de 4" depends on how many pages follow, so the check on every page shows
// that early pages also get the final count.
TEST_F(ListLayout, BandsFillPagesAndRepeatHeadersAndFooters) {
  const Document document = run();
  // Body from 20 (margin + page header) to 85 (100 - margin - footer): 5 mm column header, then 15 mm per row
  // with its child: four rows a page (20 + 5 + 60 = 85), the summary on a fourth page.
  ASSERT_EQ(document.pageCount(), 4);
  for (int p = 0; p < 4; ++p) {
    const PageModel& page = document.pages[static_cast<std::size_t>(p)];
    EXPECT_EQ(page.text(QStringLiteral("PageNo"))->plainText(), QStringLiteral("Página: %1 de 4").arg(p + 1));
    EXPECT_EQ(page.text(QStringLiteral("Foot"))->plainText(), QStringLiteral("pie %1").arg(p + 1));
    // The footer stays at 100 - 10 - 5 = 85 on the last page too, where only the short summary
    // stands above it.
    EXPECT_DOUBLE_EQ(page.text(QStringLiteral("Foot"))->rect.top(), 85);
  }
  // With four rows to a page, page 1 takes rows 1 to 4 and page 2 starts at row 5.
  EXPECT_EQ(textsOf(document.pages[1], QStringLiteral("Text")),
            (std::vector<QString>{QStringLiteral("row 5 5"), QStringLiteral("row 6 6"), QStringLiteral("row 7 7"),
                                  QStringLiteral("row 8 8")}));
  EXPECT_EQ(textsOf(document.pages[1], QStringLiteral("Count")).front(), QStringLiteral("child of 5"));
  const auto rows = document.pages[1].texts(QStringLiteral("Text"));
  // Positions on a full page: column header 20 to 25, first row 25 to 35, its child 35 to 40,
  // second row from 40.
  EXPECT_DOUBLE_EQ(document.pages[1].text(QStringLiteral("Col"))->rect.top(), 20);
  EXPECT_DOUBLE_EQ(rows[0]->rect.top(), 25);
  EXPECT_DOUBLE_EQ(rows[1]->rect.top(), 40);
  EXPECT_DOUBLE_EQ(document.pages[1].text(QStringLiteral("Count"))->rect.top(), 35);
  // The column header follows its master band onto every page it prints on, not onto the summary's page.
  EXPECT_EQ(document.pages[2].texts(QStringLiteral("Col")).size(), 1u);
  EXPECT_TRUE(document.pages[3].texts(QStringLiteral("Col")).empty());
  EXPECT_EQ(document.pages[3].text(QStringLiteral("Total"))->plainText(),
            QStringLiteral("Número de Registros de Detalle: 12"));
  // Without a column header on this page, the summary starts at the top of the body: 10 mm margin
  // + 10 mm page header.
  EXPECT_DOUBLE_EQ(document.pages[3].text(QStringLiteral("Total"))->rect.top(), 20);
}

// With no records the row and child bands have nothing to print, yet the summary still appears and
// its COUNT gives 0 instead of failing.
TEST_F(ListLayout, AnEmptyDataSetStillGivesOnePageWithItsHeaderAndFooter) {
  load(0);
  const Document document = run();
  ASSERT_EQ(document.pageCount(), 1);
  EXPECT_EQ(document.pages[0].text(QStringLiteral("PageNo"))->plainText(), QStringLiteral("Página: 1 de 1"));
  EXPECT_EQ(document.pages[0].text(QStringLiteral("Total"))->plainText(),
            QStringLiteral("Número de Registros de Detalle: 0"));
}

// Three records must give exactly three pages: a break before the first record or after the last
// would add an empty one. The summary fits under the third record and so shares its page.
TEST_F(ListLayout, StartNewPagePutsEveryRecordOnItsOwnPage) {
  load(3);
  report.findBand(QStringLiteral("MasterData1"))->startNewPage = true;
  const Document document = run();
  ASSERT_EQ(document.pageCount(), 3);
  EXPECT_EQ(textsOf(document.pages[2], QStringLiteral("Text")), (std::vector<QString>{QStringLiteral("row 3 3")}));
  EXPECT_EQ(document.pages[2].text(QStringLiteral("Total"))->plainText(),
            QStringLiteral("Número de Registros de Detalle: 3"));
}

// The body is only 65 mm high (20 to 85), so a 200 mm band fits on no page, and breaking until it
// fits would never end. Each of the two records prints on its own page, the first one without a
// blank page before it, and the summary goes to the third.
TEST_F(ListLayout, ABandTallerThanThePagePrintsOnAFreshPageInsteadOfLooping) {
  load(2);
  report.findBand(QStringLiteral("MasterData1"))->height = 200;
  // Without the child link the page count follows from the tall band alone.
  report.findBand(QStringLiteral("MasterData1"))->childName.clear();
  const Document document = run();
  ASSERT_EQ(document.pageCount(), 3);
  EXPECT_EQ(textsOf(document.pages[0], QStringLiteral("Text")), (std::vector<QString>{QStringLiteral("row 1 1")}));
  EXPECT_EQ(textsOf(document.pages[1], QStringLiteral("Text")), (std::vector<QString>{QStringLiteral("row 2 2")}));
}

// One band on a 200 x 200 mm page without margins, the memo "Long" stretching with its text.
class StretchLayout : public ::testing::Test {
 protected:
  // The band names no data set and run() registers none, yet the band is expected on the page. The
  // object pointers are kept so that tests can alter the design before run().
  void SetUp() override {
    ReportPage& page = report.addPage();
    page.paperWidth = page.paperHeight = 200;
    page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 0;
    band = &page.addBand(BandKind::MasterData, QStringLiteral("Band1"), 20);
    band->stretch = true;
    // Long covers x 0 to 30 and y 0 to 5 and grows with its own text. The position of each object
    // below is chosen relative to this box.
    long_ = &band->add<MemoObject>(QStringLiteral("Long"), 0, 0, 30, 5);
    long_->stretch = StretchMode::ActualHeight;
    long_->text = QStringLiteral("uno dos tres cuatro cinco seis siete ocho nueve diez once doce trece catorce");
    // Below covers x 10 to 40, so it shares x 10 to 30 with Long and starts under it: growth of
    // Long must push it down.
    below_ = &band->add<MemoObject>(QStringLiteral("Below"), 10, 10, 30, 5);
    below_->shift = ShiftMode::WhenOverlapped;
    below_->text = QStringLiteral("below");
    // Aside starts at the same height as Below but covers x 100 to 130, clear of Long, so the same
    // shift mode must leave it in place.
    aside_ = &band->add<MemoObject>(QStringLiteral("Aside"), 100, 10, 30, 5);
    aside_->shift = ShiftMode::WhenOverlapped;
    aside_->text = QStringLiteral("aside");
    // MaxHeight ties the lower edge to the band's final height rather than to the object's own
    // text.
    tallest_ = &band->add<MemoObject>(QStringLiteral("Tallest"), 150, 2, 30, 5);
    tallest_->stretch = StretchMode::MaxHeight;
    // Bottom touches the lower edge of the 20 mm band (15 + 5), so its design place and its
    // aligned place agree until the band grows.
    bottom_ = &band->add<ShapeObject>(QStringLiteral("Bottom"), 0, 15, 200, 5);
    bottom_->align = BandAlign::Bottom;
  }

  // The prepared document is a temporary, so the page is returned by value. The box pointers a
  // test takes from it are valid as long as the test's own copy lives.
  PageModel run() {
    ReportEngine engine(report);
    return engine.prepare().pages.at(0);
  }

  Report report;
  Band* band = nullptr;
  MemoObject* long_ = nullptr;
  MemoObject* below_ = nullptr;
  MemoObject* aside_ = nullptr;
  MemoObject* tallest_ = nullptr;
  ShapeObject* bottom_ = nullptr;
};

// Every expected position is derived from the measured height of Long, not from fixed numbers,
// because line breaks and line heights depend on the installed font.
TEST_F(StretchLayout, GrowingTextMovesOverlappedObjectsAndTheBand) {
  const PageModel page = run();
  const TextBox* grown = page.text(QStringLiteral("Long"));
  const QStringList lines = grown->lines();
  ASSERT_GT(lines.size(), 2);
  // Broken at blanks only, every word kept, each line within the box's inner width.
  EXPECT_EQ(lines.join(u' '), long_->text);
  // Line widths are in layout pixels and the gaps in report pixels, two different scales, so each
  // is divided by its own factor before they meet in millimetres. The gap applies on both the left
  // and the right.
  for (int i = 0; i < grown->text->lineCount(); ++i)
    EXPECT_LE(grown->text->layout().lineAt(i).naturalTextWidth() / kLayoutPixelsPerMm,
              30 - 2 * long_->gapX / kReportPixelsPerMm + 1e-6);
  const double grownHeight = grown->rect.height();
  // The box is as high as its text plus the gap above and below.
  EXPECT_NEAR(grownHeight, grown->text->heightPx() / kLayoutPixelsPerMm + 2 * long_->gapY / kReportPixelsPerMm, 1e-9);
  const double growth = grownHeight - 5;
  EXPECT_NEAR(page.text(QStringLiteral("Below"))->rect.top(), 10 + growth, 1e-9);
  EXPECT_DOUBLE_EQ(page.text(QStringLiteral("Aside"))->rect.top(), 10);
  // The band ends where the pushed Below ends, but never shrinks under its design height. With a
  // growth of 12, Below moves to 22, the band becomes 27 high and Bottom sits at 22. Bottom
  // follows the band and does not enlarge it: its design edge of 20 plus 12 would give 32.
  const double bandHeight = std::max(20.0, 10 + growth + 5);
  EXPECT_NEAR(page.text(QStringLiteral("Tallest"))->rect.bottom(), bandHeight, 1e-9);
  EXPECT_NEAR(page.shape(QStringLiteral("Bottom"))->rect.top(), bandHeight - 5, 1e-9);
}

TEST_F(StretchLayout, WithoutStretchEverythingKeepsItsDesignPlace) {
  long_->stretch = StretchMode::None;
  band->stretch = false;
  const PageModel page = run();
  EXPECT_DOUBLE_EQ(page.text(QStringLiteral("Long"))->rect.height(), 5);
  EXPECT_DOUBLE_EQ(page.text(QStringLiteral("Below"))->rect.top(), 10);
  // Tallest is 5 high in the design, but MaxHeight still applies: it runs from 2 to the lower edge
  // of the 20 mm band.
  EXPECT_DOUBLE_EQ(page.text(QStringLiteral("Tallest"))->rect.bottom(), 20);
  EXPECT_DOUBLE_EQ(page.shape(QStringLiteral("Bottom"))->rect.top(), 15);
}

TEST_F(StretchLayout, ParagraphBreaksAndAlignmentPlaceTheLines) {
  // A lone CR, a lone LF and a CR LF pair each count as one break. The two CRs in a row therefore
  // enclose an empty line, and the pair adds none, which makes five lines.
  long_->text = QStringLiteral("uno\r\rdos\r\ntres\ncuatro");
  long_->vAlign = VAlign::Top;
  below_->text = QStringLiteral("x");
  below_->vAlign = VAlign::Bottom;
  aside_->text = QStringLiteral("x");
  aside_->vAlign = VAlign::Center;
  const PageModel page = run();
  EXPECT_EQ(page.text(QStringLiteral("Long"))->lines(),
            (QStringList{QStringLiteral("uno"), QString(), QStringLiteral("dos"), QStringLiteral("tres"),
                         QStringLiteral("cuatro")}));
  const TextBox* bottomText = page.text(QStringLiteral("Below"));
  // The text is a single letter, so the height of the whole layout is the height of one line.
  const double lineHeight = bottomText->text->heightPx() / kLayoutPixelsPerMm;
  const double gapY = below_->gapY / kReportPixelsPerMm;
  // The origin is the upper left corner of the text. Below moves down as Long grows, so its place
  // is measured from its own printed box.
  EXPECT_NEAR(bottomText->origin.y(), bottomText->rect.bottom() - gapY - lineHeight, 1e-9);
  const TextBox* centred = page.text(QStringLiteral("Aside"));
  // Half of the space left between the gaps goes above the line; 5 is the unchanged height of
  // Aside.
  EXPECT_NEAR(centred->origin.y(), centred->rect.top() + gapY + (5 - 2 * gapY - lineHeight) / 2, 1e-9);
  EXPECT_NEAR(centred->origin.x(), 100 + aside_->gapX / kReportPixelsPerMm, 1e-9);
}

// Judged by the alignment option and by the spare width of the first and last line, not by the
// places of drawn letters. Qt's justified alignment leaves the last line of a paragraph
// unstretched.
TEST_F(StretchLayout, JustifiedTextStretchesAllLinesButTheLast) {
  long_->hAlign = HAlign::Justify;
  const PageModel page = run();
  const QTextLayout& layout = page.text(QStringLiteral("Long"))->text->layout();
  ASSERT_GT(layout.lineCount(), 2);
  const QTextLine first = layout.lineAt(0);
  const QTextLine last = layout.lineAt(layout.lineCount() - 1);
  EXPECT_LT(first.naturalTextWidth(), first.width());
  EXPECT_EQ(layout.textOption().alignment(), Qt::AlignJustify);
  EXPECT_LT(last.naturalTextWidth(), last.width());
}

// With no blank to widen, the line is made exactly as wide as its text, so justification has no
// spare width to spread between letters.
TEST_F(StretchLayout, AJustifiedLineWithoutBlanksKeepsItsLettersTogether) {
  long_->hAlign = HAlign::Justify;
  long_->text = QStringLiteral("QUELMARA");
  const PageModel page = run();
  const QTextLine line = page.text(QStringLiteral("Long"))->text->layout().lineAt(0);
  EXPECT_DOUBLE_EQ(line.width(), line.naturalTextWidth());
}

TEST(ReportUnits, DesignerPixelsAreConvertedToMillimetres) {
  Report report;
  report.unit = Unit::ReportPixel;
  ReportPage& page = report.addPage();
  page.paperWidth = 215.9 * kReportPixelsPerMm;
  page.paperHeight = 279.4 * kReportPixelsPerMm;
  page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 10 * kReportPixelsPerMm;
  // Design values are millimetres times kReportPixelsPerMm, rounded: left 151.1812 is 40 mm, top
  // 11.33859 is 3 mm and width 453.5436 is 120 mm.
  Band& header = page.addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 94.48825);
  auto& name = header.add<MemoObject>(QStringLiteral("Company"), 151.1812, 11.33859, 453.5436, 18.89765);
  name.text = QStringLiteral("x");
  const PageModel model = ReportEngine(report).prepare().pages.at(0);
  EXPECT_NEAR(model.widthMm, 215.9, 1e-9);
  const QRectF rect = model.text(QStringLiteral("Company"))->rect;
  // Object positions are relative to the band, so the 10 mm margin is added to each. The looser
  // tolerance below allows for the rounded design values.
  EXPECT_NEAR(rect.left(), 10 + 40, 1e-9);
  EXPECT_NEAR(rect.top(), 10 + 3, 1e-6);
  EXPECT_NEAR(rect.width(), 120, 1e-6);
}

// The design keeps the upright paper size and only the orientation changes; the swap shows in the
// prepared page.
TEST(ReportPages, LandscapeSwapsThePaper) {
  Report report;
  ReportPage& page = report.addPage();
  page.paperWidth = 215.9;
  page.paperHeight = 279.4;
  page.orientation = Orientation::Landscape;
  page.addBand(BandKind::ReportTitle, QStringLiteral("Title"), 5);
  const PageModel model = ReportEngine(report).prepare().pages.at(0);
  EXPECT_DOUBLE_EQ(model.widthMm, 279.4);
  EXPECT_DOUBLE_EQ(model.heightMm, 215.9);
}

}  // namespace
