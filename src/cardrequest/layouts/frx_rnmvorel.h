#pragma once

// frxRNmVorel: the request list. Letter pages with the company header; one framed block per request with the
// person's data, the template and whether the card was printed, a counts block after each one, and the number
// of blocks at the end.
//
// The script state (the texts of the codes and the printed/not printed counters) lives in engine variables,
// reset at the start of every run. The session values (date format, company, user, program) come from the
// value handler of the data it runs over.

#include "cardrequest/layouts/card_layout.h"

namespace zentio::cardrequest {

class FrxRNmVorel : public CardLayout {
 public:
  static inline const QString kReportName = QStringLiteral("frxRNmVorel");
  static inline const QString kPageHeader = QStringLiteral("PageHeader1");
  static inline const QString kPageFooter = QStringLiteral("PageFooter1");
  static inline const QString kBand = QStringLiteral("MasterData1");
  static inline const QString kCountsBand = QStringLiteral("Child1");
  static inline const QString kSummary = QStringLiteral("ReportSummary1");

  // Page header.
  static inline const QString kCompanyPicture = QStringLiteral("PicEmpresa");
  static inline const QString kCompanyName = QStringLiteral("MemNomEmpr");
  static inline const QString kTaxNumber = QStringLiteral("MemNitEmpr");
  static inline const QString kTitle1 = QStringLiteral("MemTitulo1");
  static inline const QString kTitle2 = QStringLiteral("MemTitulo2");
  static inline const QString kPage = QStringLiteral("MemPagina");
  static inline const QString kDate = QStringLiteral("MemFecha");
  static inline const QString kTime = QStringLiteral("MemHora");
  // Page footer.
  static inline const QString kProgram = QStringLiteral("MemPrograma");
  static inline const QString kUser = QStringLiteral("MemUsuario");
  static inline const QString kBrand = QStringLiteral("MemMarca");
  static inline const QString kMaker = QStringLiteral("MemFabricante");
  // Request block.
  static inline const QString kTipRegi = QStringLiteral("MemTipRegi");
  static inline const QString kTipDocu = QStringLiteral("MemTipDocu");
  static inline const QString kCodEmpl = QStringLiteral("MemCodEmpl");
  static inline const QString kName = QStringLiteral("MemNombre");
  static inline const QString kGruSang = QStringLiteral("MemGruSang");
  static inline const QString kFacSang = QStringLiteral("MemFacSang");
  static inline const QString kEmpresa = QStringLiteral("MemEmpresa");
  static inline const QString kRmtNive = QStringLiteral("MemRmtNive");
  static inline const QString kMotSoli = QStringLiteral("MemMotSoli");
  static inline const QString kTipCarn = QStringLiteral("MemTipCarn");
  static inline const QString kFueImpr = QStringLiteral("MemFueImpr");
  static inline const QString kNroCarn = QStringLiteral("MemNroCarn");
  // Counts block and summary.
  static inline const QString kPrinted = QStringLiteral("MemImpresos");
  static inline const QString kNotPrinted = QStringLiteral("MemNoImpresos");
  static inline const QString kTotal = QStringLiteral("MemTotal");
  static inline const QString kRecordCount = QStringLiteral("MemNroRegistros");

  static inline const QString kBrandLine = QStringLiteral("Zentio by Quenira");
  static inline const QString kMakerName = QStringLiteral("Nortaveil");

  // The template as designed (millimetres).
  static report::Report buildTemplate();

  // Needs the requests and the company of `data`; its value handler answers the session variables.
  explicit FrxRNmVorel(const CardReportData& data);
  // Runs `layout` (a stored copy of this layout) with this layout's rules.
  FrxRNmVorel(const CardReportData& data, report::Report layout);

 private:
  void startRun();
  void beforeRequest();
  void beforeCounts();
  void afterCounts();
  void setCounter(const QString& name, int value);

  int gInFueImpr = 0;
  int gInNfuImpr = 0;
};

}  // namespace zentio::cardrequest
