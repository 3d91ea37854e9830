#include "cardrequest/layouts/frx_reverso.h"

#include "cardrequest/codes/card_qr.h"
#include "cardrequest/layouts/card_style.h"
#include "cardrequest/layouts/card_texts.h"

#include <QBuffer>

namespace zentio::cardrequest {

using namespace report;

namespace {

// The message's box takes the whole printable area but for two slivers, so the code's square sits in the page's
// bottom-right corner, in the margins no designed element reaches: 9 mm, half a millimetre from the paper's edges
// (the band starts 10 mm from the page's left edge and 15 mm from its top).
constexpr double kCodeSide = 9;
constexpr double kCodeLeft = 120 - 10 - 0.5 - kCodeSide;
constexpr double kCodeTop = 70 - 15 - 0.5 - kCodeSide;
// Quiet zone of the picture itself; the blank margin around it adds to it.
constexpr int kCodeQuietModules = 1;

QByteArray qrPng(const QString& text) {
  const QImage image = qrImage(text, 4, kCodeQuietModules);
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

Report FrxReverso::buildTemplate(bool withCode) {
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

  if (withCode) {
    auto& code = card.add<PictureObject>(kVerificationCode, kCodeLeft, kCodeTop, kCodeSide, kCodeSide);
    code.stretch = true;
    code.keepAspect = true;
  }
  return layout;
}

FrxReverso::FrxReverso(const CardReportData& data)
    : FrxReverso(data, SecurityPhone::fromInstallation(), VerificationCode::enabledInInstallation()) {}

FrxReverso::FrxReverso(const CardReportData& data, SecurityPhone phone, bool withCode)
    : FrxReverso(data, std::move(phone), buildTemplate(withCode)) {}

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

  if (auto* code = dynamic_cast<PictureObject*>(band.findObject(kVerificationCode))) {
    const QString text = data_.OnCardCode ? data_.OnCardCode() : QString();
    code->data = text.isEmpty() ? QByteArray() : qrPng(text);
    code->visible = !code->data.isEmpty();
  }
}

}  // namespace zentio::cardrequest
