/*
 * Finds logs by the dataset they follow, so that adding a dataset twice reuses its log, and
 * tolerates entries that turned null because their owner freed the log.
 */
#include "data/tzdatasetloglist.h"

#include <QCoreApplication>

#include <utility>

namespace zentio::data {

TZDatasetLogList::TZDatasetLogList(QObject* AOwner, QString AUsua)
    : owner_(AOwner ? AOwner : QCoreApplication::instance()), codUsua_(std::move(AUsua)) {
  if (!owner_) {
    ownLogs_ = std::make_unique<QObject>();
    owner_ = ownLogs_.get();
  }
}

int TZDatasetLogList::Add(db::DataSet* dataSet) {
  const int existing = IndexOf(dataSet);
  if (existing >= 0) {
    TZDatasetLog* log = logs_[static_cast<std::size_t>(existing)];
    log->Usuario = codUsua_;
    log->Enabled = true;
    return existing;
  }
  auto* log = new TZDatasetLog(owner_);  // owned by owner_ (Qt parent)
  log->Usuario = codUsua_;
  log->Enabled = true;
  log->SetDataSet(dataSet);
  logs_.emplace_back(log);
  return Count() - 1;
}

int TZDatasetLogList::IndexOf(const db::DataSet* dataSet) const {
  for (int i = 0; i < Count(); ++i) {
    const TZDatasetLog* log = logs_[static_cast<std::size_t>(i)];
    // Null entries are skipped, and a log that follows no dataset matches nothing, so asking for
    // nullptr gives -1.
    if (log && log->DataSet() && log->DataSet() == dataSet) return i;
  }
  return -1;
}

int TZDatasetLogList::Remove(const db::DataSet* dataSet) {
  const int index = IndexOf(dataSet);
  // Later logs move down one: with three logs, removing position 0 leaves the former 1 and 2 at 0
  // and 1.
  if (index >= 0) logs_.erase(logs_.begin() + index);
  return index;
}

void TZDatasetLogList::SetUsua(const QString& usua) {
  for (TZDatasetLog* log : logs_)
    if (log) log->Usuario = usua;
}

}  // namespace zentio::data
