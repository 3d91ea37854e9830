#pragma once

// The remote client dataset of the module. Every post and delete is sent to the server at once (AutoApply); the
// statement is kept both as CommandText and as the line list SQL, always with the same text; reconcile errors
// go to TervoReconcileError (the reconcile prompt, data/reconcile_prompt.h) unless a form binds ZentioReconcileError or
// its own handler.

#include "data/stringlist.h"
#include "db/client_dataset.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zentio::data {

class SClientDataSet : public db::ClientDataSet {
 public:
  explicit SClientDataSet(QString name = {});

  bool autoApply() const { return autoApply_; }
  void setAutoApply(bool autoApply) { autoApply_ = autoApply; }
  // Accepted from forms and code without effect: Company always reads 0, the criteria always empty.
  std::int32_t company() const { return 0; }
  void setCompany(std::int32_t /*company*/) {}
  QString criteria() const { return {}; }
  void setCriteria(const QString& /*criteria*/) {}
  QString sortCriteria() const { return {}; }
  void setSortCriteria(const QString& /*criteria*/) {}
  const QString& sMainTable() const { return sMainTable_; }
  void setSMainTable(const QString& table) { sMainTable_ = table; }
  bool sAuditFields() const { return sAuditFields_; }
  void setSAuditFields(bool audit) { sAuditFields_ = audit; }
  bool debugMode() const { return debugMode_; }
  void setDebugMode(bool debug) { debugMode_ = debug; }
  const QString& criteriaCR() const { return criteriaCR_; }
  void setCriteriaCR(const QString& criteria) { criteriaCR_ = criteria; }
  const QString& sUser() const { return sUser_; }
  void setSUser(const QString& user) { sUser_ = user; }

  // The statement as lines; editing the list sets CommandText to its text.
  StringList& sql() { return sql_; }
  const StringList& sql() const { return sql_; }
  // A list with the same text changes nothing (an open dataset stays open); any other closes the dataset.
  void setSQL(const StringList& lines);
  // Stores the text in line-list form (CR LF after every line) and closes the dataset.
  void setCommandText(const QString& text) override;
  // End of loading from a form: a stored command text wins over the list.
  void loaded();

  // Post and then send every pending change to the server.
  void post() override;
  // Drops the edit; with automatic apply, changes the server refused are dropped too, so that the records are
  // the stored ones again.
  void cancel() override;
  int applyUpdates(int maxErrors) override;

  // The record a reconcile handler is deciding on: column definitions and the record as sent.
  struct ReconcileRecord {
    std::vector<db::FieldDef> fields;
    db::DeltaRecord record;
  };
  // While a reconcile handler runs on this dataset: the failing record; nullptr otherwise.
  const ReconcileRecord* reconcileRecord() const { return reconcile_ ? &*reconcile_ : nullptr; }
  // The failing record as the server holds it now (found by its key among the provider's rows), one value per
  // column; nothing when the server has no such row or cannot be asked.
  std::optional<std::vector<db::Variant>> serverValues(const ReconcileRecord& failed);

  // The reconcile handlers forms bind to OnReconcileError. TervoReconcileError asks the reconcile prompt.
  void TervoReconcileError(db::ClientDataSet& dataSet, const db::EReconcileError& e, db::UpdateKind updateKind,
                           db::ReconcileAction& action);
  void ZentioReconcileError(db::ClientDataSet& dataSet, const db::EReconcileError& e, db::UpdateKind updateKind,
                            db::ReconcileAction& action);

 protected:
  void recordDeleted(Record&& record, int position) override;

 private:
  void applyAutomatically();
  void sqlChanged();

  bool autoApply_ = true;
  QString sMainTable_;
  bool sAuditFields_ = false;
  bool debugMode_ = false;
  QString criteriaCR_;
  QString sUser_;
  StringList sql_;
  std::optional<ReconcileRecord> reconcile_;
  db::Provider* applyingProvider_ = nullptr;  // the real provider while an apply runs
  bool editAfterApply_ = false;
  QString firstApplyError_;
};

}  // namespace zentio::data
