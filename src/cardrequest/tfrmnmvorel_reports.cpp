// The request list and the dynamic reports' parameters. (In progress.)

#include "cardrequest/tfrmnmvorel.h"

#include "util/exceptions.h"

namespace zentio::cardrequest {

void TFrmNmVorel::BtnReporteClick(bool /*setUpPrinter*/) {
  throw Exception(QStringLiteral("The request list is not available in this build"));
}

void TFrmNmVorel::replaceReportParameters() {}

void TFrmNmVorel::wireReportCommands() {}

void TFrmNmVorel::presentReport(const QString& /*layoutName*/, report::Document /*document*/, bool /*setUpPrinter*/) {
  throw Exception(QStringLiteral("The report preview is not available in this build"));
}

void TFrmNmVorel::SpdBttnReportesClick() {
  TfrmFormaMaestro::SpdBttnReportesClick();
}

}  // namespace zentio::cardrequest
