// The request list behind the five print commands, how a run layout is shown, and the dynamic reports'
// parameters.

#include "cardrequest/layouts/frx_rnmvorel.h"
#include "cardrequest/tdtmnmvorel.h"
#include "cardrequest/tfrmnmvorel.h"
#include "cardrequest/ver_ord.h"

#include "dialogs/dialogs.h"
#include "report/ui/report_component.h"
#include "report/ui/report_preview.h"
#include "ui/services/application.h"

#include <QPrinter>

namespace zentio::cardrequest {

namespace {

const QString kRequestListOrder = QStringLiteral(" ORDER BY COD_EMPL, RMT_SOLI");

// A parameter's text as a literal of the statement. A quote inside the text is doubled so that the text stays
// one literal whatever the user typed into the filter.
QString quoted(QString text) {
  return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

}  // namespace

void TFrmNmVorel::wireReportCommands() {
  OnSpbReporteClick = [this] { BtnReporteClick(); };
  OnSpbPreviewClick = [this] { BtnReporteClick(); };
  OnImprimir3Click = [this] { BtnReporteClick(); };
  OnImprimir1Click = [this] { BtnReporteClick(); };
  OnPrepararPgina1Click = [this] { BtnReporteClick(/*setUpPrinter=*/true); };
}

void TFrmNmVorel::BtnReporteClick(bool setUpPrinter) {
  VerOrd(kRequestListOrder, dtm_.QryNmVorel);
  CardReportData reportData = dtm_.cardReportData();
  // The list prints no position and hands out no card number: the card layouts' per-request step is theirs.
  reportData.OnFirst = nullptr;
  reportData.OnNext = nullptr;
  reportData.OnGetValue = [this](const QString& name) { return dtm_.frxRNmVorelGetValue(name); };
  FrxRNmVorel layout(reportData);
  presentReport(
      FrxRNmVorel::kReportName, [&layout](report::PageSink& sink) { layout.prepare(sink); }, setUpPrinter);
}

namespace {

// The printer set-up dialog, when asked for; false when the user cancels it.
bool printerSetUp(bool setUpPrinter) {
  if (!setUpPrinter) return true;
  QPrinter printer(QPrinter::HighResolution);
  if (!report::currentPrinterName().isEmpty()) printer.setPrinterName(report::currentPrinterName());
  if (!ui::dialogs().printerSetup(printer)) return false;
  // The preview prints on the printer chosen here.
  report::currentPrinterName() = printer.printerName();
  return true;
}

}  // namespace

void TFrmNmVorel::presentReport(const QString& layoutName, const report::ReportRun& run, bool setUpPrinter) {
  if (writeReport) {
    if (printerSetUp(setUpPrinter)) writeReport(layoutName, run, setUpPrinter);
    return;
  }
  report::Document document;
  // The printer comes first, before the run: a cancelled set-up runs nothing.
  if (!printerSetUp(setUpPrinter)) return;
  run(document);
  showDocument(layoutName, std::move(document), setUpPrinter);
}

void TFrmNmVorel::presentReport(const QString& layoutName, report::Document document, bool setUpPrinter) {
  if (!printerSetUp(setUpPrinter)) return;
  showDocument(layoutName, std::move(document), setUpPrinter);
}

void TFrmNmVorel::showDocument(const QString& layoutName, report::Document document, bool setUpPrinter) {
  if (showReport) {
    showReport(layoutName, std::move(document), setUpPrinter);
    return;
  }
  // The data module's report component of that name carries the preview settings the start-up gave it; a layout
  // without one gets the same settings here.
  for (QObject* child : dtm_.children()) {
    auto* component = dynamic_cast<report::ReportComponent*>(child);
    if (component && component->objectName() == layoutName) {
      component->showPreview(std::move(document), ui::application().title(), this);
      return;
    }
  }
  report::ReportComponent component(layoutName);
  component.OnPreview = DwRptPreview;
  component.showPreview(std::move(document), ui::application().title(), this);
}

void TFrmNmVorel::replaceReportParameters() {
  data::SClientDataSet& requests = dtm_.QryNmVorel;
  QString statement = requests.commandText();
  auto contains = [&statement](const char* marker) { return statement.toUpper().contains(QLatin1String(marker)); };
  auto replace = [&](const char* marker, const QString& text) {
    statement.replace(QLatin1String(marker), text);
    requests.setCommandText(statement);
  };

  if (contains(":P_FEC_INIC")) replace(":P_COD_EMPR", QString::number(ui::application().tag()));
  QString from;
  QString to;
  if (contains(":P_FEC_INIC") && contains(":P_FEC_FINA")) {
    from = requests.paramByName(QStringLiteral("P_FEC_INIC")).asString();
    to = requests.paramByName(QStringLiteral("P_FEC_FINA")).asString();
  }
  if (contains(":P_FEC_INIC")) replace(":P_FEC_INIC", quoted(from));
  if (contains(":P_FEC_FINA")) replace(":P_FEC_FINA", quoted(to));
}

void TFrmNmVorel::SpdBttnReportesClick() {
  replaceReportParameters();
  TfrmFormaMaestro::SpdBttnReportesClick();
  dtm_.QryNmVorel.open();
}

}  // namespace zentio::cardrequest
