// Stored report templates: any bytes load or are refused with a ReportError, and a template that loads saves to
// a text that loads back to the same template.

#include "fuzz_support.h"

#include "report/report_error.h"
#include "report/template_json.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zentio::report::Report report;
  try {
    report = zentio::report::loadReport(zentio::fuzz::bytesOf(data, size));
  } catch (const zentio::report::ReportError&) {
    return 0;
  }
  const QByteArray saved = zentio::report::saveReport(report);
  zentio::report::Report again;
  try {
    again = zentio::report::loadReport(saved);
  } catch (const zentio::report::ReportError& e) {
    zentio::fuzz::broken("a saved template loads back", e.message() + u'\n' + QString::fromUtf8(saved));
  }
  const QByteArray savedAgain = zentio::report::saveReport(again);
  ZENTIO_FUZZ_CHECK(savedAgain == saved, QString::fromUtf8(saved) + u'\n' + QString::fromUtf8(savedAgain));
  return 0;
}
