/*
 * Lays out the portrait card and fills in its blood line for each request. buildTemplate places a
 * logo, a photo and memos on one data band; the memos hold bracketed expressions that get their
 * values at print time. The constructors pass that template, or a stored one, to CardLayout with
 * the data sets it reads, then hook beforeCard to the band. That handler sets the blood variable
 * from the current request before the band prints.
 */
#include "cardrequest/layouts/frx_report1.h"

#include "cardrequest/layouts/card_style.h"

namespace zentio::cardrequest {

using namespace report;

Report FrxReport1::buildTemplate() {
  Report layout;
  layout.name = kReportName;
  layout.unit = Unit::Millimetre;
  layout.variables.push_back({kIdentificationVariable, QStringLiteral(" Reporte"), QString()});
  layout.variables.push_back({kBloodVariable, QStringLiteral(" Script"), QString()});
  ReportPage& page = layout.addPage();
  page.name = QStringLiteral("Page1");
  page.paperWidth = 55;
  page.paperHeight = 85;
  page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 0;

  // As high as the paper, which has no margins, so positions in the band are also positions on the
  // card.
  Band& card = page.addBand(BandKind::MasterData, kBand, 85);
  card.dataSetName = card_data::kQryNmVorel;
  card.startNewPage = true;

  // Runs from 66 to 85 mm, the card's bottom edge; the white memos below (67 to 82.5 mm) need this
  // dark fill to be readable.
  auto& block = card.add<ShapeObject>(kBottomBlock, 0, 66, 55, 19);
  block.fill = kDarkBlue;
  block.align = BandAlign::Bottom;

  auto& logo = card.add<PictureObject>(kLogo, 11.2, 5, 32.7, 6.5);
  logo.source = PictureSource::Field;
  logo.dataSetName = card_data::kCdsLogoEmpr;
  logo.fieldName = QStringLiteral("IMG_LOGO");
  logo.center = true;

  // Centred on the card: 12.5 + 30 + 12.5 = 55 mm.
  auto& photo = card.add<PictureObject>(kPhoto, 12.5, 19, 30, 40);
  photo.source = PictureSource::Field;
  photo.dataSetName = card_data::kQryBiFoemp;
  photo.fieldName = QStringLiteral("fot_empl");
  photo.center = true;

  auto& name = memo(card, kName, 2, 67, 51, 4,
                    QStringLiteral("[Trim(QryNmVorel.\"NOM_EMPL\")] [Trim(QryNmVorel.\"APE_EMPL\")] "),
                    arialFont(8, true, Qt::white));
  name.hAlign = HAlign::Center;
  name.frame.bottom = true;
  name.frame.color = Qt::white;

  auto& position = memo(card, kPosition, 2, 72, 51, 3.5, QStringLiteral("[Trim(QryBiCargo.\"NOM_CARG\")]"),
                        arialFont(7, true, Qt::white));
  position.hAlign = HAlign::Center;

  auto& identification = memo(card, kIdentification, 2, 76, 51, 3.5,
                              QStringLiteral("[") + kIdentificationVariable + QStringLiteral("]"), position.font);
  identification.hAlign = HAlign::Center;

  auto& blood =
      memo(card, kBlood, 2, 79, 51, 3.5, QStringLiteral("[") + kBloodVariable + QStringLiteral("]"), position.font);
  blood.hAlign = HAlign::Center;
  return layout;
}

FrxReport1::FrxReport1(const CardReportData& data) : FrxReport1(data, buildTemplate()) {}

FrxReport1::FrxReport1(const CardReportData& data, Report layout)
    : CardLayout(std::move(layout), data,
                 {card_data::kQryNmVorel, card_data::kQryBiFoemp, card_data::kQryBiCargo, card_data::kCdsLogoEmpr}) {
  // The handler captures this, so it holds only while this object stays alive at the same address.
  cardBand().BeforePrint = [this](Band& band) { beforeCard(band); };
}

// Group "O" with factor "RH+" gives "RH: O +". The match is exact, so "rh+" adds no sign.
QString FrxReport1::bloodLine(const QString& group, const QString& factor) {
  QString line = QStringLiteral("RH: ") + group;
  if (factor == QLatin1String("RH+"))
    line += QStringLiteral(" +");
  else if (factor == QLatin1String("RH-"))
    line += QStringLiteral(" -");
  return line;
}

void FrxReport1::beforeCard(Band&) {
  // The identification line shows gStCodEmpl as the data module's value handler answers it for this request.
  engine_->setVariable(kBloodVariable, db::Variant(bloodLine(requestText(QStringLiteral("GRU_SANG")),
                                                             requestText(QStringLiteral("FAC_SANG")))));
}

}  // namespace zentio::cardrequest
