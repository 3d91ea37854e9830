/*
 * Builds the card front as one band per request and decides before each card is printed which of
 * its objects show. The template holds the objects of all variants at once, several of them in the
 * same place, and beforeCard leaves visible those that suit the request's TIP_CARN and TIP_REGI.
 * The rule finds objects by name, so a template passed in from outside gets the same treatment as
 * long as it keeps the names.
 */
#include "cardrequest/layouts/frx_car_anve.h"

#include "cardrequest/layouts/banner_artwork.h"
#include "cardrequest/layouts/card_style.h"

namespace zentio::cardrequest {

using namespace report;

Report FrxCarAnve::buildTemplate() {
  Report layout;
  layout.name = kReportName;
  layout.unit = Unit::Millimetre;
  ReportPage& page = layout.addPage();
  page.name = QStringLiteral("Page1");
  page.paperWidth = 120;
  page.paperHeight = 70;
  // Leaves 100 mm of the 120 mm width, the full width used by the observations and the strip.
  page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 10;

  Band& card = page.addBand(BandKind::MasterData, kBand, 48);
  card.dataSetName = card_data::kQryNmVorel;
  card.spaceBefore = 5;

  // The banner, the visitor title and the company picture and name overlap at the top of the card;
  // beforeCard keeps them from being shown together.
  auto& banner = card.add<PictureObject>(kBanner, 0, 0, 56, 13);
  banner.source = PictureSource::Stored;
  banner.data = bannerPicture();

  auto& visitor = memo(card, kVisitorTitle, 13.1, 2.0, 61, 10, QStringLiteral("TARJETA DE INGRESO VISITANTE ESPECIAL"),
                       arialFont(10, true, kRed));
  visitor.hAlign = HAlign::Center;

  auto& companyPicture = card.add<PictureObject>(kCompanyPicture, 0, 0, 25, 20);
  companyPicture.source = PictureSource::Field;
  companyPicture.dataSetName = card_data::kQryGnEmpre;
  companyPicture.fieldName = QStringLiteral("BMP_REPO");
  companyPicture.center = true;

  auto& companyName =
      memo(card, kCompanyName, 26.4, 0, 48, 20, QStringLiteral("[QryGnEmpre.\"NOM_EMPR\"]"), arialFont(10, true));
  companyName.hAlign = HAlign::Justify;

  // Trim removes padding around each stored name, leaving a single space between the two.
  memo(card, kName, 0, 20, 70, 5, QStringLiteral("[Trim(QryNmVorel.\"NOM_EMPL\")] [Trim(QryNmVorel.\"APE_EMPL\")]"),
       arialFont(10, true));

  // The front always calls the document a citizen's card, whatever the request's document type.
  memo(card, kDocumentLabel, 0, 26.3, 10, 4, QStringLiteral("C.C."), arialFont(8));

  memo(card, kIdentification, 12, 26.3, 29, 4, QStringLiteral("[QryNmVorel.\"COD_EMPL\"]"), arialFont(8));

  memo(card, kBloodLabel, 42, 26.3, 7, 4, QStringLiteral("RH"), arialFont(8));

  // The factor is stored as "RH+" or "RH-": its third character is the sign.
  memo(card, kBloodGroup, 50, 26.3, 10, 4,
       QStringLiteral("[QryNmVorel.\"GRU_SANG\"] [Copy(QryNmVorel.\"FAC_SANG\", 3, 1)]"), arialFont(8));

  memo(card, kUnit, 0, 33.4, 70, 9, QStringLiteral("[QryNmVorel.\"DtfNmbNive\"]"), arialFont(8));

  // Overlaps the unit's box, which spans 33.4 to 42.4 mm, so exactly one of the two is shown on a
  // card.
  memo(card, kObservations, 0, 32.1, 100, 13, QStringLiteral("[QryNmVorel.\"OBS_ERVA\"]"), arialFont(8));

  auto& strip =
      memo(card, kFunctionsStrip, 0, 43, 100, 5, QStringLiteral("FUNCIONES DE POLICIA JUDICIAL"), arialFont(10, true));
  strip.hAlign = HAlign::Center;
  strip.fill = kOrange;
  strip.align = BandAlign::Bottom;

  auto& photo = card.add<PictureObject>(kPhoto, 75.9, 1.4, 23, 28);
  photo.source = PictureSource::Field;
  photo.dataSetName = card_data::kQryBiFoemp;
  photo.fieldName = QStringLiteral("fot_empl");
  photo.center = true;
  return layout;
}

FrxCarAnve::FrxCarAnve(const CardReportData& data) : FrxCarAnve(data, buildTemplate()) {}

// Position and logo are not listed, so this layout runs with those two left unset in the data.
FrxCarAnve::FrxCarAnve(const CardReportData& data, Report layout)
    : CardLayout(std::move(layout), data, {card_data::kQryNmVorel, card_data::kQryBiFoemp, card_data::kQryGnEmpre}) {
  // The handler keeps a pointer to this object, which is why a layout must stay where it was
  // built.
  cardBand().BeforePrint = [this](Band& band) { beforeCard(band); };
}

// Visibility stays on the shared band from one card to the next, so both branches set all seven
// switched objects. An object added to one branch alone would carry over its state from the
// previous request.
void FrxCarAnve::beforeCard(Band& band) {
  auto show = [&band](const QString& objectName, bool visible) {
    // A template that lacks the object is accepted and the rule skipped.
    if (ReportObject* object = band.findObject(objectName)) object->visible = visible;
  };
  // The text is compared untrimmed, so only an exact "E" or "C" matches.
  const QString cardTemplate = requestText(QStringLiteral("TIP_CARN"));
  show(kCompanyName, false);
  if (cardTemplate == QLatin1String("E")) {
    show(kFunctionsStrip, false);
    show(kBanner, false);
    show(kVisitorTitle, false);
    show(kCompanyPicture, true);
    show(kCompanyName, true);
    show(kObservations, true);
    show(kUnit, false);
    return;
  }
  show(kObservations, false);
  show(kUnit, true);
  show(kFunctionsStrip, false);
  show(kVisitorTitle, false);
  show(kBanner, true);
  show(kCompanyPicture, false);
  // The title takes the banner's place. With TIP_REGI "X" and TIP_CARN "C", the card shows title,
  // unit and functions strip, and no banner.
  if (requestText(QStringLiteral("TIP_REGI")) == QLatin1String("X")) {
    show(kBanner, false);
    show(kVisitorTitle, true);
  }
  if (cardTemplate == QLatin1String("C")) show(kFunctionsStrip, true);
}

}  // namespace zentio::cardrequest
