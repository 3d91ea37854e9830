#pragma once

// frxCarAnve: the front of the landscape card, one card per request on a 120 x 70 mm page.
//
// The standard template ("E") shows the company's picture and name and the request's observations; the other
// templates show the organisation's banner and the person's unit, a visitor title instead of the banner for
// external persons, and the functions strip for "UVK with functions" ("C").

#include "cardrequest/layouts/card_layout.h"

namespace zentio::cardrequest {

class FrxCarAnve : public CardLayout {
 public:
  static inline const QString kReportName = QStringLiteral("frxCarAnve");
  static inline const QString kBand = QStringLiteral("MasterData1");
  // The card's objects, by the names the rules find them with.
  static inline const QString kBanner = QStringLiteral("PicBanner");
  static inline const QString kVisitorTitle = QStringLiteral("MemVisitante");
  static inline const QString kCompanyPicture = QStringLiteral("PicEmpresa");
  static inline const QString kCompanyName = QStringLiteral("MemNomEmpr");
  static inline const QString kName = QStringLiteral("MemNombre");
  static inline const QString kDocumentLabel = QStringLiteral("MemTipDocu");
  static inline const QString kIdentification = QStringLiteral("MemCodEmpl");
  static inline const QString kBloodLabel = QStringLiteral("MemRh");
  static inline const QString kBloodGroup = QStringLiteral("MemGruSang");
  static inline const QString kUnit = QStringLiteral("MemNivel");
  static inline const QString kObservations = QStringLiteral("MemObserva");
  static inline const QString kFunctionsStrip = QStringLiteral("MemFunciones");
  static inline const QString kPhoto = QStringLiteral("PicFoto");

  // The template as designed (millimetres), with the banner stored in it.
  static report::Report buildTemplate();

  explicit FrxCarAnve(const CardReportData& data);
  // Runs `layout` (a stored copy of this layout, read back from JSON) with this layout's rules.
  FrxCarAnve(const CardReportData& data, report::Report layout);

 private:
  void beforeCard(report::Band& band);
};

}  // namespace zentio::cardrequest
