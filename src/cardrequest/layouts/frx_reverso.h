#pragma once

// frxReverso: the back of the landscape card, one card per request on a 120 x 70 mm page: the issue date, a
// strip in the template's colour and the message (the request's own text for the standard template, the
// visitor or the staff text otherwise).

#include "cardrequest/layouts/card_layout.h"
#include "cardrequest/layouts/security_phone.h"
#include "cardrequest/layouts/verification_code.h"

namespace zentio::cardrequest {

class FrxReverso : public CardLayout {
 public:
  static inline const QString kReportName = QStringLiteral("frxReverso");
  static inline const QString kBand = QStringLiteral("MasterData1");
  static inline const QString kIssueLine = QStringLiteral("MemExpedido");
  static inline const QString kTemplateStrip = QStringLiteral("ShpPlantilla");
  static inline const QString kMessage = QStringLiteral("MemMensaje");
  // The card's signed record as a QR code, when the installation asks for it (VerificationCode).
  static inline const QString kVerificationCode = QStringLiteral("ImgCodigoVerificacion");
  // The script variable the message shows.
  static inline const QString kMessageVariable = QStringLiteral("gStMensaje");

  // withCode adds the QR code's picture in the band's bottom-right corner, which no designed element reaches
  // for the message's last lines, so nothing designed moves.
  static report::Report buildTemplate(bool withCode = false);

  // The visitor text names the security telephone read from the installation's settings, which also say
  // whether the QR code prints.
  explicit FrxReverso(const CardReportData& data);
  FrxReverso(const CardReportData& data, SecurityPhone phone, bool withCode = false);
  FrxReverso(const CardReportData& data, SecurityPhone phone, report::Report layout);

 private:
  void beforeCard(report::Band& band);

  SecurityPhone phone_;
};

}  // namespace zentio::cardrequest
