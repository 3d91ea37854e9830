#pragma once

// What the three card layouts share: a template built in code (or loaded from JSON), the engine that runs it
// over the data module's report data sets, and the layout's per-record rules attached to the template's bands
// by name, so a template read back from JSON runs with the same rules.
//
// A layout holds its rules' state (the script variables of the card back, for example) for the runs it makes;
// it is neither copied nor moved because the rules refer to it.

#include "cardrequest/layouts/card_report_data.h"
#include "report/page_model.h"
#include "report/report_engine.h"
#include "report/report_template.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace zentio::cardrequest {

class CardLayout {
 public:
  virtual ~CardLayout();
  CardLayout(const CardLayout&) = delete;
  CardLayout& operator=(const CardLayout&) = delete;

  report::Report& report() { return report_; }
  report::ReportEngine& engine() { return *engine_; }

  // Runs the layout over the requests into a document kept in memory (preview, print, tests).
  report::Document prepare();
  // Runs the layout handing each page to the sink as it completes (a long PDF run).
  void prepare(report::PageSink& sink);
  // Runs the layout into a PDF file; false when the file cannot be written.
  bool writePdf(const QString& fileName);

 protected:
  // Raises ReportError when a data set the layout reads is missing from `data`.
  CardLayout(report::Report layout, const CardReportData& data, const QStringList& dataSetsUsed);

  // The current request's field as text, untrimmed; empty for null.
  QString requestText(const QString& fieldName) const;
  // The layout's single master band (the card).
  report::Band& cardBand();

  report::Report report_;
  CardReportData data_;
  std::unique_ptr<report::ReportEngine> engine_;
};

}  // namespace zentio::cardrequest
