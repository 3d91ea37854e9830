#pragma once

// The first stage of the engine: a template and its data become pages of positioned boxes (page_model.h).
//
// Bands print in the page's order: the report title once, page headers and footers on every page, each master
// band once per record of its data set (its Header before the first record and again on every new page, its
// child right after it), the summary at the end. Hooks run before and after each band and before each object;
// they may change the template's objects, and the engine puts the design values back when the run ends.
// Data sets are walked with their screen updates suspended and are left on the record they were on.

#include "db/dataset.h"
#include "db/variant.h"
#include "report/expression.h"
#include "report/page_model.h"
#include "report/picture_cache.h"
#include "report/report_template.h"
#include "report/text_layout.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zentio::report {

// A data set as the template sees it, under its own name. The first and next events run after the engine
// moved the cursor (to position detail data of the new record).
struct ReportDataSet {
  QString name;
  db::DataSet* dataSet = nullptr;
  std::function<void(db::DataSet&)> OnFirst;
  std::function<void(db::DataSet&)> OnNext;
};

class ReportEngine {
 public:
  // Answers a report variable; nullopt leaves it to the template's declared value.
  using ValueHandler = std::function<std::optional<db::Variant>(const QString& name)>;
  using Function = std::function<db::Variant(const std::vector<db::Variant>& arguments)>;

  explicit ReportEngine(Report& report);
  ~ReportEngine();
  ReportEngine(const ReportEngine&) = delete;
  ReportEngine& operator=(const ReportEngine&) = delete;

  Report& report() { return report_; }

  ReportDataSet& addDataSet(const QString& name, db::DataSet& dataSet);
  ReportDataSet* findDataSet(const QString& name);
  // Functions are found without regard to case.
  void registerFunction(const QString& name, Function function);

  // Script state set from hooks (it wins over the handler and the declared values).
  void setVariable(const QString& name, const db::Variant& value);
  void clearVariables() { variables_.clear(); }
  db::Variant variable(const QString& name);

  // The moment [DATE] and [TIME] show; the start of the run when not set.
  void setNow(const QDateTime& now) { fixedNow_ = now; }

  // An expression of the report's language, evaluated now: during a run against the record and page being
  // printed, otherwise against the data sets where they stand. Raises ReportError.
  db::Variant evaluate(const QString& expression);
  // A registered function (or COUNT during a run) called by name.
  db::Variant callFunction(const QString& name, const std::vector<db::Variant>& arguments);

  // Runs the whole report into a document kept in memory (preview, tests).
  Document prepare();
  // Runs the report handing each page to the sink as soon as it is complete (large PDF runs keep no pages).
  void prepare(PageSink& sink);

  // While a run is in progress (hooks, value handler): the page being filled, and the pages of the run when a
  // first pass counted them (0 otherwise).
  int pageNumber() const { return pageNumber_; }
  int totalPages() const { return totalPages_; }
  // How often the band printed so far in this run.
  int printCount(const QString& bandName) const;

  ValueHandler OnGetValue;
  // Before each pass over the data (twice when the template shows [TOTALPAGES#]): reset script state here.
  std::function<void(ReportEngine&)> OnStartReport;

  const TextLayoutCache& textCache() const { return textCache_; }
  const PictureCache& pictureCache() const { return pictureCache_; }

 private:
  class Run;
  friend class Run;

  const MemoText& parsed(const QString& text);
  std::shared_ptr<const QImage> sharedPicture(const QString& name);

  Report& report_;
  std::vector<std::unique_ptr<ReportDataSet>> dataSets_;
  std::map<QString, Function> functions_;  // upper-case names
  std::map<QString, db::Variant> variables_;
  std::optional<QDateTime> fixedNow_;
  QHash<QString, MemoText> parsedTexts_;
  std::map<QString, std::shared_ptr<const QImage>> sharedPictures_;
  TextLayoutCache textCache_;
  PictureCache pictureCache_;
  int pageNumber_ = 0;
  int totalPages_ = 0;
  Run* run_ = nullptr;
};

}  // namespace zentio::report
