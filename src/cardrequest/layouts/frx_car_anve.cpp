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
  page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 10;

  Band& card = page.addBand(BandKind::MasterData, kBand, 48);
  card.dataSetName = card_data::kQryNmVorel;
  card.spaceBefore = 5;

  auto& banner = card.add<PictureObject>(kBanner, 0, 0, 56, 13);
  banner.source = PictureSource::Stored;
  banner.data = bannerPicture();

  auto& visitor = card.add<MemoObject>(kVisitorTitle, 13.1, 2.0, 61, 10);
  visitor.text = QStringLiteral("TARJETA DE INGRESO VISITANTE ESPECIAL");
  visitor.font = arialFont(10, true, kRed);
  visitor.hAlign = HAlign::Center;

  auto& companyPicture = card.add<PictureObject>(kCompanyPicture, 0, 0, 25, 20);
  companyPicture.source = PictureSource::Field;
  companyPicture.dataSetName = card_data::kQryGnEmpre;
  companyPicture.fieldName = QStringLiteral("BMP_REPO");
  companyPicture.center = true;

  auto& companyName = card.add<MemoObject>(kCompanyName, 26.4, 0, 48, 20);
  companyName.text = QStringLiteral("[QryGnEmpre.\"NOM_EMPR\"]");
  companyName.font = arialFont(10, true);
  companyName.hAlign = HAlign::Justify;

  auto& name = card.add<MemoObject>(kName, 0, 20, 70, 5);
  name.text = QStringLiteral("[Trim(QryNmVorel.\"NOM_EMPL\")] [Trim(QryNmVorel.\"APE_EMPL\")]");
  name.font = arialFont(10, true);

  // The front always calls the document a citizen's card, whatever the request's document type.
  auto& documentLabel = card.add<MemoObject>(kDocumentLabel, 0, 26.3, 10, 4);
  documentLabel.text = QStringLiteral("C.C.");
  documentLabel.font = arialFont(8);

  auto& identification = card.add<MemoObject>(kIdentification, 12, 26.3, 29, 4);
  identification.text = QStringLiteral("[QryNmVorel.\"COD_EMPL\"]");
  identification.font = arialFont(8);

  auto& bloodLabel = card.add<MemoObject>(kBloodLabel, 42, 26.3, 7, 4);
  bloodLabel.text = QStringLiteral("RH");
  bloodLabel.font = arialFont(8);

  // The factor is stored as "RH+" or "RH-": its third character is the sign.
  auto& bloodGroup = card.add<MemoObject>(kBloodGroup, 50, 26.3, 10, 4);
  bloodGroup.text = QStringLiteral("[QryNmVorel.\"GRU_SANG\"] [Copy(QryNmVorel.\"FAC_SANG\", 3, 1)]");
  bloodGroup.font = arialFont(8);

  auto& unit = card.add<MemoObject>(kUnit, 0, 33.4, 70, 9);
  unit.text = QStringLiteral("[QryNmVorel.\"DtfNmbNive\"]");
  unit.font = arialFont(8);

  auto& observations = card.add<MemoObject>(kObservations, 0, 32.1, 100, 13);
  observations.text = QStringLiteral("[QryNmVorel.\"OBS_ERVA\"]");
  observations.font = arialFont(8);

  auto& strip = card.add<MemoObject>(kFunctionsStrip, 0, 43, 100, 5);
  strip.text = QStringLiteral("FUNCIONES DE POLICIA JUDICIAL");
  strip.font = arialFont(10, true);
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

FrxCarAnve::FrxCarAnve(const CardReportData& data, Report layout)
    : CardLayout(std::move(layout), data, {card_data::kQryNmVorel, card_data::kQryBiFoemp, card_data::kQryGnEmpre}) {
  cardBand().BeforePrint = [this](Band& band) { beforeCard(band); };
}

void FrxCarAnve::beforeCard(Band& band) {
  auto show = [&band](const QString& objectName, bool visible) {
    if (ReportObject* object = band.findObject(objectName)) object->visible = visible;
  };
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
  if (requestText(QStringLiteral("TIP_REGI")) == QLatin1String("X")) {
    show(kBanner, false);
    show(kVisitorTitle, true);
  }
  if (cardTemplate == QLatin1String("C")) show(kFunctionsStrip, true);
}

}  // namespace zentio::cardrequest
