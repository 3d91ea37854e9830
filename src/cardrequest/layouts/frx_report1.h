#pragma once

// frxReport1: the measured card ("Medida"), portrait 55 x 85 mm without margins, one page per request: the
// company logo, the photo, and on a dark blue block the name, the position, the identification line and the
// blood line.

#include "cardrequest/layouts/card_layout.h"

namespace zentio::cardrequest {

class FrxReport1 : public CardLayout {
 public:
  static inline const QString kReportName = QStringLiteral("frxReport1");
  static inline const QString kBand = QStringLiteral("MasterData1");
  static inline const QString kBottomBlock = QStringLiteral("ShpFondo");
  static inline const QString kLogo = QStringLiteral("PicLogo");
  static inline const QString kPhoto = QStringLiteral("PicFoto");
  static inline const QString kName = QStringLiteral("MemNombre");
  static inline const QString kPosition = QStringLiteral("MemCargo");
  static inline const QString kIdentification = QStringLiteral("MemCodEmpl");
  static inline const QString kBlood = QStringLiteral("MemSangre");
  // The report variable the data module's value handler answers: document abbreviation and number.
  static inline const QString kIdentificationVariable = QStringLiteral("gStCodEmpl");
  // The script variable the blood line shows.
  static inline const QString kBloodVariable = QStringLiteral("gStSangre");

  static report::Report buildTemplate();

  explicit FrxReport1(const CardReportData& data);
  FrxReport1(const CardReportData& data, report::Report layout);

  // "RH: " and the group, then " +" for "RH+", " -" for "RH-", nothing for any other factor.
  static QString bloodLine(const QString& group, const QString& factor);

 private:
  void beforeCard(report::Band& band);
};

}  // namespace zentio::cardrequest
