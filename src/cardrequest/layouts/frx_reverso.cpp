#include "cardrequest/layouts/frx_reverso.h"

#include "cardrequest/layouts/card_style.h"
#include "cardrequest/layouts/card_texts.h"

namespace zentio::cardrequest {

using namespace report;

Report FrxReverso::buildTemplate() {
  Report layout;
  layout.name = kReportName;
  layout.unit = Unit::Millimetre;
  layout.variables.push_back({kMessageVariable, QStringLiteral(" Script"), QString()});
  ReportPage& page = layout.addPage();
  page.name = QStringLiteral("Page1");
  page.paperWidth = 120;
  page.paperHeight = 70;
  page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 10;

  // Taller than the printable area: every card takes a page of its own.
  Band& card = page.addBand(BandKind::MasterData, kBand, 96);
  card.dataSetName = card_data::kQryNmVorel;
  card.spaceBefore = 5;

  auto& issued = memo(card, kIssueLine, 2, 1, 48, 5, QStringLiteral("Expedido: [Date]"), arialFont(8, true));
  issued.hAlign = HAlign::Justify;

  // Black until a card's template gives it a colour.
  auto& strip = card.add<ShapeObject>(kTemplateStrip, 68, 1, 32, 5);
  strip.fill = Qt::black;

  // Centred across the band's width (2.5 mm on each side of 95 mm); it keeps its designed top, which lies on the
  // page, rather than the middle of a band that reaches past the paper's edge.
  auto& message = memo(card, kMessage, 2.5, 6.7, 95, 38, QStringLiteral("[") + kMessageVariable + QStringLiteral("]"),
                       arialFont(7));
  message.hAlign = HAlign::Justify;
  return layout;
}

FrxReverso::FrxReverso(const CardReportData& data) : FrxReverso(data, SecurityPhone::fromInstallation()) {}

FrxReverso::FrxReverso(const CardReportData& data, SecurityPhone phone)
    : FrxReverso(data, std::move(phone), buildTemplate()) {}

FrxReverso::FrxReverso(const CardReportData& data, SecurityPhone phone, Report layout)
    : CardLayout(std::move(layout), data, {card_data::kQryNmVorel}), phone_(std::move(phone)) {
  cardBand().BeforePrint = [this](Band& band) { beforeCard(band); };
}

void FrxReverso::beforeCard(Band& band) {
  const QString cardTemplate = requestText(QStringLiteral("TIP_CARN"));
  // A template without a colour of its own ("X") keeps the one the previous card left on the strip.
  if (ReportObject* strip = band.findObject(kTemplateStrip)) {
    if (cardTemplate == QLatin1String("C"))
      strip->fill = kOrange;
    else if (cardTemplate == QLatin1String("S") || cardTemplate == QLatin1String("A") ||
             cardTemplate == QLatin1String("E"))
      strip->fill = kGreen;
    else if (cardTemplate == QLatin1String("F"))
      strip->fill = kTeal;
  }

  QString message;
  if (cardTemplate == QLatin1String("E"))
    message = requestText(QStringLiteral("REV_ERSO"));
  else if (requestText(QStringLiteral("TIP_REGI")) == QLatin1String("X"))
    message = visitorBackText(phone_);
  else
    message = staffBackText();
  engine_->setVariable(kMessageVariable, db::Variant(message));
}

}  // namespace zentio::cardrequest
