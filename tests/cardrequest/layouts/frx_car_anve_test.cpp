// The front of the landscape card, read back from the engine's page model.

#include "card_layout_fixture.h"

#include "cardrequest/layouts/banner_artwork.h"
#include "cardrequest/layouts/frx_car_anve.h"

#include <QFont>

using namespace card_layout_test;
using zentio::cardrequest::FrxCarAnve;

namespace {

class CardFront : public CardLayoutFixture {
 protected:
  // The layout is destroyed when this returns, so the tests read texts and pictures from a
  // document that has to stand without it.
  report::Document run(const std::vector<Request>& rows) {
    load(rows);
    FrxCarAnve layout(data());
    return layout.prepare();
  }
};

// The objects whose visibility depends on the request; the others print on every card.
const std::vector<QString> kSwitched{FrxCarAnve::kBanner,        FrxCarAnve::kVisitorTitle, FrxCarAnve::kCompanyPicture,
                                     FrxCarAnve::kCompanyName,   FrxCarAnve::kUnit,         FrxCarAnve::kObservations,
                                     FrxCarAnve::kFunctionsStrip};

// A row names what must print; the objects of kSwitched left out of shown must be absent, so a row
// checks both directions.
struct VisibilityCase {
  const char* name;
  const char* tipCarn;
  const char* tipRegi;
  std::vector<QString> shown;  // of kSwitched
};

// The rows follow three rules. "E" prints company picture, company name and observations, whatever
// tipRegi says. The other templates print the unit, with the visitor title when tipRegi is "X" and
// the banner when it is "E". The functions strip is added for "C" alone.
const VisibilityCase kVisibility[] = {
    {"StandardShowsCompanyAndObservations",
     "E",
     "E",
     {FrxCarAnve::kCompanyPicture, FrxCarAnve::kCompanyName, FrxCarAnve::kObservations}},
    {"StandardIgnoresExternalPerson",
     "E",
     "X",
     {FrxCarAnve::kCompanyPicture, FrxCarAnve::kCompanyName, FrxCarAnve::kObservations}},
    {"UvkWithoutFunctionsShowsBannerAndUnit", "S", "E", {FrxCarAnve::kBanner, FrxCarAnve::kUnit}},
    {"ExternalPersonGetsVisitorTitleInsteadOfBanner", "S", "X", {FrxCarAnve::kVisitorTitle, FrxCarAnve::kUnit}},
    {"UvkWithFunctionsAddsTheStrip", "C", "E", {FrxCarAnve::kBanner, FrxCarAnve::kUnit, FrxCarAnve::kFunctionsStrip}},
    {"ExternalWithFunctionsHasTitleAndStrip",
     "C",
     "X",
     {FrxCarAnve::kVisitorTitle, FrxCarAnve::kUnit, FrxCarAnve::kFunctionsStrip}},
    {"AdministrationLikeUvk", "A", "E", {FrxCarAnve::kBanner, FrxCarAnve::kUnit}},
    {"QuelmarasLikeUvk", "F", "E", {FrxCarAnve::kBanner, FrxCarAnve::kUnit}},
    {"ExternalTemplate", "X", "X", {FrxCarAnve::kVisitorTitle, FrxCarAnve::kUnit}},
};

// A run of its own for every row, with one card, so no state of an earlier card can help or spoil
// the result.
TEST_F(CardFront, EachTemplateShowsItsElements) {
  for (const VisibilityCase& c : kVisibility) {
    SCOPED_TRACE(c.name);
    Request request;
    request.tipCarn = QString::fromLatin1(c.tipCarn);
    request.tipRegi = QString::fromLatin1(c.tipRegi);
    // Filled in for the templates that hide the observations too, so a missing box there comes
    // from the rule and not from a request without text.
    request.obsErva = QStringLiteral("Sin restricciones");
    const report::Document document = run({request});
    ASSERT_EQ(document.pageCount(), 1);
    const report::PageModel& page = document.pages[0];
    for (const QString& object : kSwitched) {
      // Looked up by name: for "S" with "E" the banner and the unit are expected, and the other
      // five objects of kSwitched must not be drawn.
      const bool expected = std::find(c.shown.begin(), c.shown.end(), object) != c.shown.end();
      EXPECT_EQ(drawn(page, object), expected) << object.toStdString();
    }
    // These six are checked in every row because no rule may switch them off.
    for (const QString& object : {FrxCarAnve::kName, FrxCarAnve::kDocumentLabel, FrxCarAnve::kIdentification,
                                  FrxCarAnve::kBloodLabel, FrxCarAnve::kBloodGroup, FrxCarAnve::kPhoto})
      EXPECT_TRUE(drawn(page, object)) << object.toStdString();
  }
}

// A standard card after a visitor's and the other way round: every card decides afresh.
TEST_F(CardFront, VisibilityDoesNotLeakToTheNextCard) {
  // The sequence visitor, standard, visitor crosses the change in both directions: objects have to
  // disappear and come back within one run.
  Request standard;
  standard.tipCarn = QStringLiteral("E");
  Request visitor;
  visitor.tipCarn = QStringLiteral("C");
  visitor.tipRegi = QStringLiteral("X");
  visitor.codEmpl = 77;
  const report::Document document = run({visitor, standard, visitor});
  ASSERT_EQ(document.pageCount(), 3);
  EXPECT_TRUE(drawn(document.pages[0], FrxCarAnve::kFunctionsStrip));
  // A strip or title left visible by the first card would show here, on a template that uses
  // neither.
  EXPECT_FALSE(drawn(document.pages[1], FrxCarAnve::kFunctionsStrip));
  EXPECT_FALSE(drawn(document.pages[1], FrxCarAnve::kVisitorTitle));
  EXPECT_TRUE(drawn(document.pages[1], FrxCarAnve::kCompanyName));
  // The same check the other way round: the company name was switched on for page 1 and has to be
  // off again.
  EXPECT_FALSE(drawn(document.pages[2], FrxCarAnve::kCompanyName));
  EXPECT_TRUE(drawn(document.pages[2], FrxCarAnve::kVisitorTitle));
}

// One expected rectangle per object, since an object has the same place on whichever card shows
// it.
struct PlaceCase {
  QString object;
  QRectF rect;  // mm on the page: the band starts 5 mm into the printable area, 10 mm margins
};

// No single card draws all the objects, so three cards are printed and each object is measured on
// the first page that has it.
TEST_F(CardFront, EveryElementSitsAtItsPlace) {
  // Page positions are the place in the band plus 10 mm across and 15 mm down. The strip at 58 is
  // therefore 43 mm into the band and, being 5 mm high, ends at 48, the height of the band. The
  // name at 35 starts where the 20 mm high company picture ends.
  const std::vector<PlaceCase> places{
      {FrxCarAnve::kBanner, {10, 15, 56, 13}},
      {FrxCarAnve::kVisitorTitle, {23.1, 17, 61, 10}},
      {FrxCarAnve::kCompanyPicture, {10, 15, 25, 20}},
      {FrxCarAnve::kCompanyName, {36.4, 15, 48, 20}},
      {FrxCarAnve::kName, {10, 35, 70, 5}},
      {FrxCarAnve::kDocumentLabel, {10, 41.3, 10, 4}},
      {FrxCarAnve::kIdentification, {22, 41.3, 29, 4}},
      {FrxCarAnve::kBloodLabel, {52, 41.3, 7, 4}},
      {FrxCarAnve::kBloodGroup, {60, 41.3, 10, 4}},
      {FrxCarAnve::kUnit, {10, 48.4, 70, 9}},
      {FrxCarAnve::kObservations, {10, 47.1, 100, 13}},
      {FrxCarAnve::kFunctionsStrip, {10, 58, 100, 5}},
      {FrxCarAnve::kPhoto, {85.9, 16.4, 23, 28}},
  };
  Request standard;
  // Brings in the company picture, the company name and the observations.
  standard.tipCarn = QStringLiteral("E");
  standard.obsErva = QStringLiteral("Acceso a todas las sedes");
  Request withFunctions;
  // Brings in the banner, the unit and the functions strip.
  withFunctions.tipCarn = QStringLiteral("C");
  Request visitor;
  // Brings in the visitor title, which replaces the banner for an external person.
  visitor.tipRegi = QStringLiteral("X");
  const report::Document document = run({standard, withFunctions, visitor});
  ASSERT_EQ(document.pageCount(), 3);
  for (const PlaceCase& c : places) {
    // Reset for each object; once it is set, later boxes of the same name are skipped.
    bool found = false;
    for (const report::PageModel& page : document.pages) {
      EXPECT_DOUBLE_EQ(page.widthMm, 120);
      EXPECT_DOUBLE_EQ(page.heightMm, 70);
      for (const report::Box& box : page.boxes)
        std::visit(
            [&](const auto& b) {
              // The visitor is compiled for every kind of box. A kind without a rect member gets
              // an empty body here instead of a compile error.
              if constexpr (requires { b.rect; }) {
                if (b.objectName != c.object || found) return;
                found = true;
                expectRect(b.rect, c.rect, c.object);
              }
            },
            box);
    }
    // Without this an object that prints on none of the three cards would pass, as nothing would
    // have been compared.
    EXPECT_TRUE(found) << c.object.toStdString();
  }
}

// Name and surname are trimmed at their ends and joined by one blank. The blood text is the group,
// a blank and the sign of the factor.
TEST_F(CardFront, PersonLines) {
  struct Case {
    const char* name;
    Request request;
    QString fullName;
    QString blood;
  };
  Request padded;
  padded.nomEmpl = QStringLiteral("  MARIA JOSE ");
  // The double blank inside the surname stays: trimming touches the ends only, which gives "MARIA
  // JOSE GOMEZ  RUIZ".
  padded.apeEmpl = QStringLiteral(" GOMEZ  RUIZ   ");
  padded.gruSang = QStringLiteral("O");
  padded.facSang = QStringLiteral("RH+");
  Request noFactor;
  noFactor.gruSang = QStringLiteral("AB");
  // With no factor there is no sign, but the blank after the group is still printed: "AB" becomes
  // "AB ".
  noFactor.facSang = QString();
  const Case cases[] = {
      {"NegativeFactor", Request{}, QStringLiteral("ANA PEREZ"), QStringLiteral("A -")},
      {"NamesTrimmedPositiveFactor", padded, QStringLiteral("MARIA JOSE GOMEZ  RUIZ"), QStringLiteral("O +")},
      {"EmptyFactorLeavesTheBlank", noFactor, QStringLiteral("ANA PEREZ"), QStringLiteral("AB ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const report::Document document = run({c.request});
    const report::PageModel& page = document.pages.at(0);
    // Asserted, not expected: the next line dereferences the pointer, and a missing box should
    // fail the test, not crash it.
    ASSERT_TRUE(page.text(FrxCarAnve::kName));
    EXPECT_EQ(page.text(FrxCarAnve::kName)->plainText(), c.fullName);
    ASSERT_TRUE(page.text(FrxCarAnve::kBloodGroup));
    EXPECT_EQ(page.text(FrxCarAnve::kBloodGroup)->plainText(), c.blood);
    // The label is a box of its own, so "RH" doesn't belong in the blood text compared above.
    EXPECT_EQ(page.text(FrxCarAnve::kBloodLabel)->plainText(), QStringLiteral("RH"));
    EXPECT_EQ(page.text(FrxCarAnve::kIdentification)->plainText(), QStringLiteral("1234567"));
  }
}

// The label is a fixed text on this side. Six values of tipDocu, the last one empty, must all give
// the same result.
TEST_F(CardFront, DocumentIsAlwaysLabelledCC) {
  std::vector<Request> rows;
  for (const char* type : {"C", "T", "E", "P", "X", ""}) {
    Request request;
    request.tipDocu = QString::fromLatin1(type);
    // Codes 1000 to 1005 keep the rows distinct, so that the document type isn't the only thing
    // that differs between them.
    request.codEmpl = 1000 + static_cast<double>(rows.size());
    rows.push_back(request);
  }
  const report::Document document = run(rows);
  // One page per row has to be there first; with fewer pages the loop below would pass without
  // having seen every type.
  ASSERT_EQ(document.pageCount(), static_cast<int>(rows.size()));
  for (const report::PageModel& page : document.pages) {
    ASSERT_TRUE(page.text(FrxCarAnve::kDocumentLabel));
    EXPECT_EQ(page.text(FrxCarAnve::kDocumentLabel)->plainText(), QStringLiteral("C.C."));
  }
  // The front never asks the data module for the document abbreviation.
  EXPECT_EQ(valueRequests, 0);
}

TEST_F(CardFront, StandardCardShowsCompanyAndObservationsText) {
  Request standard;
  standard.tipCarn = QStringLiteral("E");
  standard.obsErva = QStringLiteral("Autorizado para ingresar con equipo de cómputo");
  const report::Document document = run({standard});
  const report::PageModel& page = document.pages.at(0);
  ASSERT_TRUE(page.text(FrxCarAnve::kCompanyName));
  // Trimmed because the check is about the name, not about blanks around it in the box.
  EXPECT_EQ(page.text(FrxCarAnve::kCompanyName)->plainText().trimmed(), companyName);
  ASSERT_TRUE(page.text(FrxCarAnve::kObservations));
  EXPECT_EQ(page.text(FrxCarAnve::kObservations)->plainText(), standard.obsErva);
  const report::ImageBox* picture = page.image(FrxCarAnve::kCompanyPicture);
  ASSERT_TRUE(picture);
  // The box and its picture are checked apart: a picture box can be on the page with no image in
  // it.
  ASSERT_TRUE(picture->image);
  // The size in pixels of the decoded picture, before it is scaled to the paper.
  EXPECT_EQ(picture->image->size(), QSize(200, 100));
  // Centred in its box, proportions kept.
  EXPECT_NEAR(picture->target.center().x(), picture->rect.center().x(), 1e-6);
  // rect is the object's box and target the part the picture covers. A 200 x 100 picture that
  // fills the width of the 25 x 20 mm box covers 25 x 12.5 mm, with 3.75 mm free above and below.
  EXPECT_NEAR(picture->target.center().y(), picture->rect.center().y(), 1e-6);
  // 200 / 100 = 2.0; a picture stretched to the box would give 25 / 20 = 1.25.
  EXPECT_NEAR(picture->target.width() / picture->target.height(), 2.0, 1e-6);
}

// tipCarn keeps its default here, a template that prints the unit. The text comes from dtfNmbNive
// unchanged.
TEST_F(CardFront, UnitNameOnOtherTemplates) {
  Request request;
  request.dtfNmbNive = QStringLiteral("SECCION DE INVESTIGACION CRIMINAL");
  const report::Document document = run({request});
  ASSERT_TRUE(document.pages.at(0).text(FrxCarAnve::kUnit));
  EXPECT_EQ(document.pages[0].text(FrxCarAnve::kUnit)->plainText(), request.dtfNmbNive);
}

// "C" together with "X" is the combination of the visibility table that prints both the title and
// the strip, so one card is enough for both.
TEST_F(CardFront, StylesOfTitleAndStrip) {
  Request visitor;
  visitor.tipCarn = QStringLiteral("C");
  visitor.tipRegi = QStringLiteral("X");
  const report::Document document = run({visitor});
  const report::PageModel& page = document.pages.at(0);

  const report::TextBox* title = page.text(FrxCarAnve::kVisitorTitle);
  ASSERT_TRUE(title);
  EXPECT_EQ(title->plainText(), QStringLiteral("TARJETA DE INGRESO VISITANTE ESPECIAL"));
  EXPECT_EQ(title->color, QColor(255, 0, 0));
  EXPECT_TRUE(title->text->layout().font().bold());
  EXPECT_DOUBLE_EQ(title->text->layout().font().pointSizeF(), 10);
  // The alignment holds horizontal and vertical flags together; the mask leaves the horizontal one
  // for the comparison.
  EXPECT_EQ(title->text->layout().textOption().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

  const report::TextBox* strip = page.text(FrxCarAnve::kFunctionsStrip);
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->plainText(), QStringLiteral("FUNCIONES DE POLICIA JUDICIAL"));
  // Fill and text colour are separate properties: black letters on an orange ground.
  EXPECT_EQ(strip->style.fill, QColor(255, 102, 0));
  EXPECT_EQ(strip->color, QColor(Qt::black));
  EXPECT_TRUE(strip->text->layout().font().bold());
  // The strip is bottom-aligned in the 48 mm band: it ends where the band ends.
  EXPECT_NEAR(strip->rect.bottom(), 10 + 5 + 48, 1e-6);

  // The four small texts share 8 pt; the name, checked after them, is larger and bold.
  for (const QString& small :
       {FrxCarAnve::kDocumentLabel, FrxCarAnve::kIdentification, FrxCarAnve::kBloodGroup, FrxCarAnve::kUnit}) {
    ASSERT_TRUE(page.text(small)) << small.toStdString();
    EXPECT_DOUBLE_EQ(page.text(small)->text->layout().font().pointSizeF(), 8) << small.toStdString();
  }
  EXPECT_DOUBLE_EQ(page.text(FrxCarAnve::kName)->text->layout().font().pointSizeF(), 10);
  EXPECT_TRUE(page.text(FrxCarAnve::kName)->text->layout().font().bold());
}

// Two people in one run: the banner has to be the same on both cards and the photo has to change
// with the request.
TEST_F(CardFront, BannerIsTheStoredArtworkAndPhotoIsThePersons) {
  Request first;
  first.codEmpl = 101;
  Request second;
  second.codEmpl = 202;
  const report::Document document = run({first, second});
  ASSERT_EQ(document.pageCount(), 2);
  for (int i = 0; i < 2; ++i) {
    const report::PageModel& page = document.pages[static_cast<std::size_t>(i)];
    const report::ImageBox* banner = page.image(FrxCarAnve::kBanner);
    // The second operand is evaluated only when the box exists, so one assertion covers a missing
    // box and an empty one.
    ASSERT_TRUE(banner && banner->image);
    EXPECT_EQ(banner->image->size(), QSize(kBannerWidth, kBannerHeight));
    const report::ImageBox* photo = page.image(FrxCarAnve::kPhoto);
    ASSERT_TRUE(photo && photo->image);
    const double person = i == 0 ? 101 : 202;
    // One pixel is enough to tell the two people apart, as the fixture derives the photo's colour
    // from the person's code.
    EXPECT_EQ(photo->image->pixel(80, 110), photoColor(person).rgb());
  }
  // The banner is decoded once for the whole run.
  EXPECT_EQ(document.pages[0].image(FrxCarAnve::kBanner)->image, document.pages[1].image(FrxCarAnve::kBanner)->image);
}

TEST_F(CardFront, PersonWithoutPhotoPrintsAnEmptyPhotoBox) {
  Request request;
  // Registered before run, so the person already has no photo when the card is prepared.
  withoutPhoto.insert(request.codEmpl);
  const report::Document document = run({request});
  const report::ImageBox* photo = document.pages.at(0).image(FrxCarAnve::kPhoto);
  // The card keeps the photo's box and leaves it without an image; a missing photo neither removes
  // the object nor stops the run.
  ASSERT_TRUE(photo);
  EXPECT_FALSE(photo->image);
}

TEST_F(CardFront, MissingDataSetIsRefused) {
  // A copy, so clearing one of its pointers leaves the fixture's own data whole.
  CardReportData incomplete = data();
  incomplete.company = nullptr;
  // The constructor itself has to throw, before prepare is called. The variable needs its name:
  // FrxCarAnve(incomplete); as a statement would declare a new variable called incomplete and not
  // pass the data at all.
  EXPECT_THROW(FrxCarAnve layout(incomplete), zentio::Exception);
}

}  // namespace
