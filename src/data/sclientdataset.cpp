#include "data/sclientdataset.h"
#include "util/scope_exit.h"

#include "data/reconcile_prompt.h"
#include "db/db_errors.h"

#include <utility>

namespace zentio::data {

namespace {

// Forwards to the connection and keeps what an apply sent and got back, so that the reconcile handlers can be
// told which record failed.
class RecordingProvider : public db::Provider {
 public:
  explicit RecordingProvider(db::Provider& provider) : provider_(provider) {}
  db::DataPacket open(const QString& providerName, const QString& commandText, const db::Params& params) override {
    return provider_.open(providerName, commandText, params);
  }
  db::ApplyResult applyUpdates(const QString& providerName, const QString& commandText, const db::Params& params,
                               const db::Delta& delta) override {
    delta_ = delta;
    result_ = provider_.applyUpdates(providerName, commandText, params, delta);
    return result_;
  }
  const db::Delta& delta() const { return delta_; }
  const db::ApplyResult& result() const { return result_; }

 private:
  db::Provider& provider_;
  db::Delta delta_;
  db::ApplyResult result_;
};

using util::ScopeExit;

}  // namespace

SClientDataSet::SClientDataSet(QString name) : db::ClientDataSet(std::move(name)) {
  OnReconcileError = [this](db::ClientDataSet& dataSet, const db::EReconcileError& e, db::UpdateKind kind,
                            db::ReconcileAction& action) { TervoReconcileError(dataSet, e, kind, action); };
  sql_.OnChange = [this](StringList&) { sqlChanged(); };
}

// ---- statement ----

void SClientDataSet::sqlChanged() {
  setCommandText(sql_.text());
}

void SClientDataSet::setCommandText(const QString& text) {
  db::ClientDataSet::setCommandText(text);
  if (sql_.text() != commandText()) sql_.setText(commandText());
}

void SClientDataSet::setSQL(const StringList& lines) {
  if (lines.text() == sql_.text()) return;
  close();
  sql_.beginUpdate();
  ScopeExit resume([this] { sql_.endUpdate(); });
  sql_.assign(lines);
  if (commandText() != sql_.text()) setCommandText(sql_.text());
}

void SClientDataSet::loaded() {
  if (!commandText().isEmpty() && commandText() != sql_.text()) sql_.setText(commandText());
}

// ---- automatic apply ----

void SClientDataSet::post() {
  db::ClientDataSet::post();
  applyAutomatically();
}

void SClientDataSet::cancel() {
  const bool editing = state() == db::DataSetState::Edit || state() == db::DataSetState::Insert;
  db::ClientDataSet::cancel();
  // With every change sent at once, a change still in the log is one the server refused: cancelling is going
  // back to what the server holds.
  if (editing && autoApply_ && !applyingProvider_ && changeCount() > 0) cancelUpdates();
}

void SClientDataSet::recordDeleted(Record&& record, int position) {
  db::ClientDataSet::recordDeleted(std::move(record), position);
  try {
    applyAutomatically();
  } catch (...) {
    // The delete stops here: the controls still hear that the record is gone from the local records.
    resyncAfterStorageChange();
    throw;
  }
}

void SClientDataSet::applyAutomatically() {
  if (!autoApply_ || changeCount() <= 0) return;
  try {
    const int failed = applyUpdates(-1);
    // A handler that chose to keep a refused change leaves it unsent; the post or delete must not look done.
    if (failed > 0 && changeCount() > 0) throw Exception(firstApplyError_);
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    throw Exception(name() + QStringLiteral(": ") + e.message());
  } catch (const std::exception& e) {
    throw Exception(name() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
  }
}

int SClientDataSet::applyUpdates(int maxErrors) {
  db::Provider* provider = remoteServer();
  if (!provider || applyingProvider_) return db::ClientDataSet::applyUpdates(maxErrors);

  RecordingProvider recorder(*provider);
  ReconcileHandler handler = OnReconcileError;
  std::size_t nextError = 0;
  QString firstShown;  // the first refusal as the user read it, in the suite's words
  OnReconcileError = [&](db::ClientDataSet& dataSet, const db::EReconcileError& e, db::UpdateKind kind,
                         db::ReconcileAction& action) {
    if (firstShown.isEmpty()) firstShown = e.message();
    // The handler is called for the server's errors in order, for those naming a record of the delta.
    const std::vector<db::ApplyError>& errors = recorder.result().errors;
    const auto records = static_cast<int>(recorder.delta().records.size());
    while (nextError < errors.size() && (errors[nextError].recordIndex < 0 || errors[nextError].recordIndex >= records))
      ++nextError;
    if (nextError < errors.size()) {
      const auto index = static_cast<std::size_t>(errors[nextError++].recordIndex);
      reconcile_ = ReconcileRecord{recorder.delta().fields, recorder.delta().records[index]};
    }
    ScopeExit done([this] { reconcile_.reset(); });
    if (handler) handler(dataSet, e, kind, action);
  };
  setRemoteServer(&recorder);
  applyingProvider_ = provider;
  editAfterApply_ = false;
  ScopeExit restore([&] {
    setRemoteServer(provider);
    OnReconcileError = std::move(handler);
    applyingProvider_ = nullptr;
    reconcile_.reset();
  });

  const int failed = db::ClientDataSet::applyUpdates(maxErrors);
  firstApplyError_ = recorder.result().errors.empty() ? QString()
                     : firstShown.isEmpty()           ? recorder.result().errors.front().message
                                                      : firstShown;
  if (editAfterApply_ && state() == db::DataSetState::Browse && !isEmpty()) edit();
  editAfterApply_ = false;
  return failed;
}

std::optional<std::vector<db::Variant>> SClientDataSet::serverValues(const ReconcileRecord& failed) {
  db::Provider* provider = applyingProvider_ ? applyingProvider_ : remoteServer();
  if (!provider) return std::nullopt;
  const std::vector<db::Variant>& own =
      failed.record.kind == db::UpdateKind::Insert ? failed.record.current : failed.record.original;
  std::vector<std::size_t> keys;
  for (std::size_t c = 0; c < failed.fields.size(); ++c)
    if (failed.fields[c].inKey && c < own.size()) keys.push_back(c);
  if (keys.empty()) return std::nullopt;
  db::DataPacket packet;
  try {
    packet = provider->open(providerName(), commandText(), params());
  } catch (const std::exception&) {
    return std::nullopt;  // the dialog shows what it has; the server's error is the one already being shown
  }
  std::vector<int> columnOf(failed.fields.size(), -1);
  for (std::size_t c = 0; c < failed.fields.size(); ++c)
    for (std::size_t p = 0; p < packet.fields.size(); ++p)
      if (packet.fields[p].name.compare(failed.fields[c].name, Qt::CaseInsensitive) == 0)
        columnOf[c] = static_cast<int>(p);
  for (const std::vector<db::Variant>& row : packet.rows) {
    bool match = true;
    for (std::size_t c : keys) {
      const int p = columnOf[c];
      match = p >= 0 && static_cast<std::size_t>(p) < row.size() && row[static_cast<std::size_t>(p)].sameValue(own[c]);
      if (!match) break;
    }
    if (!match) continue;
    std::vector<db::Variant> values(failed.fields.size());
    for (std::size_t c = 0; c < failed.fields.size(); ++c)
      if (columnOf[c] >= 0) values[c] = row[static_cast<std::size_t>(columnOf[c])];
    return values;
  }
  return std::nullopt;
}

// ---- reconcile handlers ----

void SClientDataSet::TervoReconcileError(db::ClientDataSet& dataSet, const db::EReconcileError& e,
                                         db::UpdateKind updateKind, db::ReconcileAction& action) {
  ReconcileQuestion question{dataSet.name(), updateKind, e.message(), {}, action};
  if (const ReconcileRecord* failed = &dataSet == this ? reconcileRecord() : nullptr) {
    const std::optional<std::vector<db::Variant>> server = serverValues(*failed);
    question.fields.reserve(failed->fields.size());
    for (std::size_t c = 0; c < failed->fields.size(); ++c) {
      ReconcileField field;
      field.fieldName = failed->fields[c].name;
      if (c < failed->record.current.size()) field.current = failed->record.current[c];
      if (c < failed->record.original.size()) field.original = failed->record.original[c];
      if (server) field.server = (*server)[c];
      question.fields.push_back(std::move(field));
    }
  }
  action = askReconcile(question);
  if (action == db::ReconcileAction::Cancel) return;
  // Inside this dataset's own apply the records are still being reconciled: edit once the apply is over.
  if (&dataSet == this && applyingProvider_) {
    editAfterApply_ = true;
  } else if (dataSet.state() == db::DataSetState::Browse && !dataSet.isEmpty()) {
    dataSet.edit();
  }
}

void SClientDataSet::ZentioReconcileError(db::ClientDataSet& /*dataSet*/, const db::EReconcileError& e,
                                          db::UpdateKind /*updateKind*/, db::ReconcileAction& /*action*/) {
  throw db::EDatabaseError(e.message());
}

}  // namespace zentio::data
