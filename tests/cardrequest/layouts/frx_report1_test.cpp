// The measured card: one portrait page per request, the identification line from the data module's value
// handler and the blood line of the card's rule.

#include "card_layout_fixture.h"

#include "cardrequest/layouts/frx_report1.h"

using namespace card_layout_test;
using zentio::cardrequest::FrxReport1;

namespace {

class MeasuredCard : public CardLayoutFixture {
 protected:
  // The requests are loaded before the layout is built on them. What comes back is the finished
  // document, and the layout ends with this call.
  report::Document run(const std::vector<Request>& rows) {
    load(rows);
    FrxReport1 layout(data());
    return layout.prepare();
  }
};

TEST_F(MeasuredCard, OnePortraitPagePerRequest) {
  // The first request keeps the default code; the other two get their own, so the rows stand for
  // three people.
  Request a;
  Request b;
  b.codEmpl = 2;
  Request c;
  c.codEmpl = 3;
  const report::Document document = run({a, b, c});
  ASSERT_EQ(document.pageCount(), 3);
  for (const report::PageModel& page : document.pages) {
    // Checked on every page, so a page added later in the run can't come out in another size.
    EXPECT_DOUBLE_EQ(page.widthMm, 55);
    EXPECT_DOUBLE_EQ(page.heightMm, 85);
    // Exactly one card on each page.
    EXPECT_EQ(page.texts(FrxReport1::kName).size(), 1U);
  }
}

// This page has no offset to add: the rectangles count from the edge of the paper.
TEST_F(MeasuredCard, EveryElementSitsAtItsPlace) {
  const report::Document document = run({Request{}});
  const report::PageModel& page = document.pages.at(0);
  const report::ShapeBox* block = page.shape(FrxReport1::kBottomBlock);
  ASSERT_TRUE(block);
  // 66 + 19 = 85 and the width is 55, so the block reaches the bottom and both sides of the card
  // without a gap.
  expectRect(block->rect, {0, 66, 55, 19}, FrxReport1::kBottomBlock);
  EXPECT_EQ(block->style.fill, QColor(0, 70, 140));
  ASSERT_TRUE(page.image(FrxReport1::kLogo));
  expectRect(page.image(FrxReport1::kLogo)->rect, {11.2, 5, 32.7, 6.5}, FrxReport1::kLogo);
  ASSERT_TRUE(page.image(FrxReport1::kPhoto));
  // 12.5 + 30 / 2 = 27.5, the middle of the 55 mm page. The text boxes share that axis: 2 + 51 / 2
  // = 27.5.
  expectRect(page.image(FrxReport1::kPhoto)->rect, {12.5, 19, 30, 40}, FrxReport1::kPhoto);
  // The four lines lie inside the block, between 67 and 82.5 mm, which is why they are printed in
  // white. A line moved above 66 mm would be white on the bare card.
  const std::pair<QString, QRectF> texts[] = {
      {FrxReport1::kName, {2, 67, 51, 4}},
      {FrxReport1::kPosition, {2, 72, 51, 3.5}},
      {FrxReport1::kIdentification, {2, 76, 51, 3.5}},
      {FrxReport1::kBlood, {2, 79, 51, 3.5}},
  };
  for (const auto& [name, rect] : texts) {
    const report::TextBox* box = page.text(name);
    ASSERT_TRUE(box) << name.toStdString();
    expectRect(box->rect, rect, name);
    EXPECT_EQ(box->color, QColor(Qt::white)) << name.toStdString();
    EXPECT_TRUE(box->text->layout().font().bold()) << name.toStdString();
    EXPECT_EQ(box->text->layout().textOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The name is set one point larger than the three lines under it.
    EXPECT_DOUBLE_EQ(box->text->layout().font().pointSizeF(), name == FrxReport1::kName ? 8 : 7);
  }
  // The name is underlined by a line under its box, and only the name.
  const report::TextBox* name = page.text(FrxReport1::kName);
  EXPECT_TRUE(name->style.frameBottom);
  EXPECT_FALSE(name->style.frameTop || name->style.frameLeft || name->style.frameRight);
  // The position stands in for the lines without an underline.
  EXPECT_FALSE(page.text(FrxReport1::kPosition)->style.frameBottom);
}

// The sign prints for exactly "RH+" or "RH-" in these cases. An empty factor, "RH" without a sign
// and the lower-case "rh+" print the group alone, with no blank after it, unlike the front of the
// landscape card, which keeps that blank.
TEST_F(MeasuredCard, BloodLine) {
  struct Case {
    const char* group;
    const char* factor;
    const char* line;
  };
  const Case cases[] = {
      {"A", "RH-", "RH: A -"}, {"O", "RH+", "RH: O +"}, {"A", "", "RH: A"},
      {"AB", "RH", "RH: AB"},  {"B", "rh+", "RH: B"},
  };
  std::vector<Request> rows;
  for (const Case& c : cases) {
    Request request;
    request.gruSang = QString::fromLatin1(c.group);
    request.facSang = QString::fromLatin1(c.factor);
    request.codEmpl = 10 + static_cast<double>(rows.size());
    rows.push_back(request);
  }
  const report::Document document = run(rows);
  ASSERT_EQ(document.pageCount(), static_cast<int>(rows.size()));
  // Pages come out in the order of the rows, so page i is compared with case i.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const report::TextBox* blood = document.pages[i].text(FrxReport1::kBlood);
    ASSERT_TRUE(blood);
    // The factor is added to the failure message, since the index alone doesn't tell which
    // spelling went wrong.
    EXPECT_EQ(blood->plainText(), QString::fromLatin1(cases[i].line)) << cases[i].factor;
  }
}

TEST_F(MeasuredCard, IdentificationLineIsTheValueHandlersAnswer) {
  struct Case {
    const char* type;
    double number;
    const char* line;
  };
  const Case cases[] = {
      {"C", 1234567, "C.C. 1.234.567"},
      {"T", 1002003004, "T.I. 1.002.003.004"},
      {"E", 987, "C.E. 987"},
      {"X", 45678, "45.678"},  // no abbreviation: a blank, then the number
  };
  std::vector<Request> rows;
  for (const Case& c : cases) {
    Request request;
    request.tipDocu = QString::fromLatin1(c.type);
    // The number is set through codEmpl, the same field that tells the people apart in the other
    // tests.
    request.codEmpl = c.number;
    rows.push_back(request);
  }
  const report::Document document = run(rows);
  ASSERT_EQ(document.pageCount(), static_cast<int>(rows.size()));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const report::TextBox* id = document.pages[i].text(FrxReport1::kIdentification);
    ASSERT_TRUE(id);
    // Trimmed so that the four cases can share one comparison; the blank that the last one starts
    // with is checked after the loop.
    EXPECT_EQ(id->plainText().trimmed(), QString::fromLatin1(cases[i].line));
  }
  // Compared untrimmed: the separating blank stays even when there is no abbreviation before it.
  EXPECT_EQ(document.pages[3].text(FrxReport1::kIdentification)->plainText(), QStringLiteral(" 45.678"));
}

TEST_F(MeasuredCard, NamePositionPhotoAndLogo) {
  Request first;
  // Blanks on both sides of both names show that each part is trimmed by itself before they are
  // joined.
  first.nomEmpl = QStringLiteral(" LUIS  ");
  first.apeEmpl = QStringLiteral("  MORA ");
  first.codEmpl = 31;
  Request second;
  second.codEmpl = 62;
  const report::Document document = run({first, second});
  ASSERT_EQ(document.pageCount(), 2);
  // Trimmed names with a blank after the surname.
  EXPECT_EQ(document.pages[0].text(FrxReport1::kName)->plainText(), QStringLiteral("LUIS MORA "));
  EXPECT_EQ(document.pages[1].text(FrxReport1::kName)->plainText(), QStringLiteral("ANA PEREZ "));
  // Neither request sets a position. The numbers 1 and 2 show that the text belongs to the card's
  // own row and isn't repeated from the first.
  EXPECT_EQ(document.pages[0].text(FrxReport1::kPosition)->plainText(), QStringLiteral("PROFESIONAL ESPECIALIZADO 1"));
  EXPECT_EQ(document.pages[1].text(FrxReport1::kPosition)->plainText(), QStringLiteral("PROFESIONAL ESPECIALIZADO 2"));
  for (std::size_t i = 0; i < 2; ++i) {
    const report::ImageBox* photo = document.pages[i].image(FrxReport1::kPhoto);
    ASSERT_TRUE(photo && photo->image);
    // The photo follows the person's code, 31 on the first page and 62 on the second.
    EXPECT_EQ(photo->image->pixel(80, 110), photoColor(i == 0 ? 31 : 62).rgb());
    const report::ImageBox* logoBox = document.pages[i].image(FrxReport1::kLogo);
    ASSERT_TRUE(logoBox && logoBox->image);
    EXPECT_EQ(logoBox->image->size(), QSize(386, 77));
    // Inside its box with its proportions.
    EXPECT_LE(logoBox->target.width(), logoBox->rect.width() + 1e-6);
    // The 386 x 77 logo at the full 32.7 mm would be 6.52 mm high, too much for a 6.5 mm box. The
    // height is therefore the limit, and the logo can be about 32.58 mm wide. The small tolerance
    // absorbs rounding.
    EXPECT_LE(logoBox->target.height(), logoBox->rect.height() + 1e-6);
  }
  // The logo is decoded once and shared by every card.
  EXPECT_EQ(document.pages[0].image(FrxReport1::kLogo)->image, document.pages[1].image(FrxReport1::kLogo)->image);
}

TEST_F(MeasuredCard, EmptyLogoDataSetPrintsTheCardWithoutLogo) {
  // Emptied before the run, so the logo's data set exists but has no row to take a picture from.
  logo.emptyDataSet();
  const report::Document document = run({Request{}});
  const report::ImageBox* logoBox = document.pages.at(0).image(FrxReport1::kLogo);
  ASSERT_TRUE(logoBox);
  // The box stays on the page without an image, and the name checked next shows that the rest of
  // the card still prints.
  EXPECT_FALSE(logoBox->image);
  EXPECT_TRUE(document.pages[0].text(FrxReport1::kName));
}

}  // namespace
