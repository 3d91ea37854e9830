// Stored report templates: any bytes load or are refused with a ReportError, a template that loads saves to a
// text that loads back to the same template, and its memo texts and variables parse or are refused the same way.

#include "fuzz_support.h"

#include "report/expression.h"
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
  for (const zentio::report::ReportVariable& variable : report.variables) {
    try {
      zentio::report::Expression::parse(variable.expression);
    } catch (const zentio::report::ReportError&) {
    }
  }
  for (const zentio::report::ReportPage& page : report.pages) {
    for (const zentio::report::Band& band : page.bands) {
      for (const auto& object : band.objects) {
        const auto* memo = dynamic_cast<const zentio::report::MemoObject*>(object.get());
        if (memo == nullptr) continue;
        try {
          zentio::report::MemoText::parse(memo->text);
        } catch (const zentio::report::ReportError&) {
        }
      }
    }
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
