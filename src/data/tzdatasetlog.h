#pragma once

// TZDatasetLog: the audit trail of one dataset. It hooks the dataset's before-edit, before-post and before-delete
// events (chaining the handlers it found there) and writes one GN_LOGBO row for every deleted record and every
// posted change to an existing record, through the application server's general provider like any other change.

#include "db/client_dataset.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

namespace zentio::data {

class TZDatasetLog : public QObject {
 public:
  explicit TZDatasetLog(QObject* owner = nullptr);
  ~TZDatasetLog() override;
  TZDatasetLog(const TZDatasetLog&) = delete;
  TZDatasetLog& operator=(const TZDatasetLog&) = delete;

  db::DataSet* DataSet() const { return dataSet_; }
  // Installs the hooks on the dataset and creates the log dataset for its class; the previous dataset (if any)
  // goes back to passing its events straight to the handlers it had. The dataset must outlive the log or be
  // unset first.
  virtual void SetDataSet(db::DataSet* dataSet);

  // When false the hooks only pass the events on.
  bool Enabled = true;
  // Field names whose before and after values are written on every change, changed or not: a field is listed
  // when its upper-cased name occurs anywhere in the upper-cased text.
  QString FieldsToReportOnEdit;
  // The user code written in each row.
  QString Usuario;

  // Milliseconds the log dataset stays open after writing a row; every row reopens it, so this only decides how
  // long its (empty) packet is kept. Zero or less keeps it open.
  int CloseTime() const { return closeTime_; }
  void SetCloseTime(int milliseconds);

  // The dataset the rows are written with; nullptr for a dataset class the log has no programming for.
  db::ClientDataSet* LogDataSet() const { return logDataSet_.get(); }

  // Whether a dataset names its main table, the condition for following it from a navigator inside a form.
  static bool NamesMainTable(const db::DataSet* dataSet);

 private:
  struct Hooks;

  void beforeEdit(db::DataSet& dataSet);
  void beforePost(db::DataSet& dataSet);
  void beforeDelete(db::DataSet& dataSet);
  void prepare();
  QString determineMainTable() const;
  const QString& primaryKey();
  bool listedOnEdit(const QString& upperName) const;
  void takeEmployee(const db::Field& field);
  QDateTime eventTime() const;
  void writeRow(const QString& type, const QString& detail);
  void unhook();

  db::DataSet* dataSet_ = nullptr;
  std::shared_ptr<Hooks> hooks_;
  std::unique_ptr<db::ClientDataSet> logDataSet_;
  QString mainTable_;
  std::optional<QString> primaryKey_;
  QString computerName_;
  QString addresses_;
  double employee_ = 0;
  QStringList beforeEdit_;
  int closeTime_ = 60000;
  QTimer closeTimer_;
};

}  // namespace zentio::data
