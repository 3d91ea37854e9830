#pragma once

// TZDatasetLogList: the change logs a form creates for the datasets it follows besides its main one, all with
// the same user code. The logs belong to the list's owner (the application when none was given); the list only
// keeps track of them.

#include "data/tzdatasetlog.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

namespace zentio::data {

class TZDatasetLogList {
 public:
  TZDatasetLogList(QObject* AOwner, QString AUsua);
  TZDatasetLogList(const TZDatasetLogList&) = delete;
  TZDatasetLogList& operator=(const TZDatasetLogList&) = delete;

  // A dataset already followed keeps its log, which takes the list's user code and is enabled again; the answer
  // is that log's position. Otherwise a new enabled log with the list's user code is appended.
  int Add(db::DataSet* dataSet);
  // Position of the log following the dataset; -1 when none.
  int IndexOf(const db::DataSet* dataSet) const;
  bool Contains(const db::DataSet* dataSet) const { return IndexOf(dataSet) >= 0; }
  // Takes the dataset's log out of the list (it stays with its owner); its former position, -1 when absent.
  int Remove(const db::DataSet* dataSet);
  // Gives every log in the list this user code; the list's own code stays as it was.
  void SetUsua(const QString& usua);

  int Count() const { return static_cast<int>(logs_.size()); }
  // nullptr when its owner has freed it.
  TZDatasetLog* Items(int index) const { return logs_.at(static_cast<std::size_t>(index)); }
  const QString& FCodUsua() const { return codUsua_; }
  QObject* Owner() const { return owner_; }

 private:
  // Holds the logs when there is neither an owner nor an application to own them.
  std::unique_ptr<QObject> ownLogs_;
  QObject* owner_;
  QString codUsua_;
  std::vector<QPointer<TZDatasetLog>> logs_;
};

}  // namespace zentio::data
