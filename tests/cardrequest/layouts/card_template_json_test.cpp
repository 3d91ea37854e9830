// The layouts saved as JSON and read back run with the same rules and print the same cards.

#include "card_layout_fixture.h"

#include "cardrequest/layouts/banner_artwork.h"
#include "cardrequest/layouts/frx_car_anve.h"
#include "cardrequest/layouts/frx_report1.h"
#include "cardrequest/layouts/frx_reverso.h"
#include "report/template_json.h"

using namespace card_layout_test;

namespace {

// What a page shows, object by object: the kind, the place, the text or the picture's size, the fill.
QStringList describe(const report::PageModel& page) {
  // One line per box, in the page's own order, so a changed drawing order makes two descriptions
  // differ as well.
  QStringList out;
  // Fixed to four decimals, so 36.4 reads "36.4000" and the tiny rounding differences of a number
  // written and read again normally stay out of the comparison.
  auto rect = [](const QRectF& r) {
    return QStringLiteral("%1,%2,%3,%4")
        .arg(r.x(), 0, 'f', 4)
        .arg(r.y(), 0, 'f', 4)
        .arg(r.width(), 0, 'f', 4)
        .arg(r.height(), 0, 'f', 4);
  };
  for (const report::Box& box : page.boxes) {
    // The five values go into a single arg call, which substitutes in one pass: a "%1" inside a
    // card's text is kept as text and not replaced.
    if (const auto* t = std::get_if<report::TextBox>(&box))
      out << QStringLiteral("text %1 %2 %3 %4 %5")
                 .arg(t->objectName, rect(t->rect), t->plainText(), t->color.name(), t->style.fill.name());
    else if (const auto* i = std::get_if<report::ImageBox>(&box))
      out << QStringLiteral("image %1 %2 %3x%4")
                 .arg(i->objectName, rect(i->rect))
                 .arg(i->image ? i->image->width() : 0)
                 .arg(i->image ? i->image->height() : 0);
    else if (const auto* s = std::get_if<report::ShapeBox>(&box))
      out << QStringLiteral("shape %1 %2 %3").arg(s->objectName, rect(s->rect), s->style.fill.name());
  }
  return out;
}

// Keeps the pages apart, so a box that moves to the neighbouring page is a difference and not just
// a reordering.
std::vector<QStringList> describe(const report::Document& document) {
  std::vector<QStringList> pages;
  for (const report::PageModel& page : document.pages) pages.push_back(describe(page));
  return pages;
}

class CardTemplateJson : public CardLayoutFixture {
 protected:
  // The order of the templates matters: "X" comes right after "C", which the back's test needs for
  // the strip colour that is carried over.
  void SetUp() override {
    CardLayoutFixture::SetUp();
    std::vector<Request> rows;
    for (const char* t : {"E", "C", "X", "S", "F"}) {
      Request request;
      request.tipCarn = QString::fromLatin1(t);
      request.tipRegi = request.tipCarn == QLatin1String("X") ? QStringLiteral("X") : QStringLiteral("E");
      // The size is read before the row is added, so the codes run from 300 to 304 and the texts
      // from 0 to 4. Swapped cards therefore show up.
      request.codEmpl = 300 + static_cast<double>(rows.size());
      request.obsErva = QStringLiteral("Observación %1").arg(rows.size());
      request.revErso = QStringLiteral("Reverso %1").arg(rows.size());
      rows.push_back(request);
    }
    load(rows);
  }

  // The result is built from the saved form alone, so a property that saving or loading drops is
  // missing from the printed card.
  static report::Report roundTrip(const report::Report& layout) {
    return report::loadReport(report::saveReport(layout));
  }
};

TEST_F(CardTemplateJson, FrontPrintsTheSameFromJson) {
  FrxCarAnve built(data());
  // Both layouts read the same data sets; the source of the template is the one difference between
  // them.
  FrxCarAnve loaded(data(), roundTrip(FrxCarAnve::buildTemplate()));
  EXPECT_EQ(describe(loaded.prepare()), describe(built.prepare()));
  // The banner travels inside the template.
  const auto* banner = loaded.report().find<report::PictureObject>(FrxCarAnve::kBanner);
  ASSERT_TRUE(banner);
  // Bytes that don't decode give a null image of size 0 x 0, so this also catches a damaged
  // picture.
  EXPECT_EQ(QImage::fromData(banner->data).size(), QSize(kBannerWidth, kBannerHeight));
}

TEST_F(CardTemplateJson, BackPrintsTheSameFromJson) {
  const SecurityPhone phone{QStringLiteral("300"), QStringLiteral("4")};
  FrxReverso built(data(), phone);
  FrxReverso loaded(data(), phone, roundTrip(FrxReverso::buildTemplate()));
  const auto loadedPages = describe(loaded.prepare());
  EXPECT_EQ(loadedPages, describe(built.prepare()));
  // The carry-over works from JSON too: the "X" card after a "C" card keeps the orange strip.
  ASSERT_EQ(loadedPages.size(), 5U);
  // Index 2 is the "X" row. The strip's lines are joined into one string, so a page without a
  // strip gives an empty text and a failed check, not a bad index.
  EXPECT_TRUE(
      loadedPages[2].filter(QStringLiteral("shape ShpPlantilla")).join(QString()).contains(QStringLiteral("#ff6600")));
}

TEST_F(CardTemplateJson, MeasuredPrintsTheSameFromJson) {
  FrxReport1 built(data());
  FrxReport1 loaded(data(), roundTrip(FrxReport1::buildTemplate()));
  EXPECT_EQ(describe(loaded.prepare()), describe(built.prepare()));
  // The count is asserted first because the next line indexes the list.
  ASSERT_EQ(loaded.report().variables.size(), 2U);
  EXPECT_EQ(loaded.report().variables[0].name, FrxReport1::kIdentificationVariable);
}

// A stored template whose card band was renamed still gets the rules: they attach to the card band.
TEST_F(CardTemplateJson, RulesAttachToTheCardBand) {
  // Renamed before the round trip, so the new name is what the layout finds in the loaded
  // template.
  report::Report stored = FrxCarAnve::buildTemplate();
  stored.pages[0].bands[0].name = QStringLiteral("MasterData2");
  FrxCarAnve layout(data(), roundTrip(stored));
  const report::Document document = layout.prepare();
  ASSERT_EQ(document.pageCount(), 5);
  // Page 0 is the "E" card and page 1 the "C" card. Without its rule the company name would print
  // on both or on neither.
  EXPECT_TRUE(document.pages[0].text(FrxCarAnve::kCompanyName));
  EXPECT_FALSE(document.pages[1].text(FrxCarAnve::kCompanyName));
}

}  // namespace
