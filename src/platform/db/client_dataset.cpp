/*
 * Keeps a dataset's rows together with a log of what changed in them, and exchanges both with a
 * provider. Opening takes rows either from local storage or from the provider; the record hooks
 * then fill log_ for live records and deleted_ for removed ones. Applying turns the log into a
 * delta, and a parallel list of sources leads each answer back to its record or deletion. With no
 * errors the log is cleared; otherwise the reconcile handler decides record by record what is
 * undone, accepted or kept.
 */
#include "db/client_dataset.h"

#include "db/db_errors.h"
#include "util/messages.h"

#include <algorithm>

namespace zentio::db {

namespace {

// The refused record as the reconcile handler's message names it: labels from this dataset's fields, values from
// what was sent.
messages::RecordColumns columnsOf(const DataSet& dataSet, const Delta& delta, const DeltaRecord& record) {
  // Both lambdas hold references to the dataset, the delta and the record, so the result must not
  // outlive them.
  messages::RecordColumns columns;
  columns.label = [&dataSet](const QString& column) {
    const Field* field = dataSet.findField(column);
    return field ? field->displayLabel() : QString();
  };
  columns.value = [&delta, &record](const QString& column) {
    // A deletion carries no current values, so its original ones are named.
    const std::vector<Variant>& values = record.kind == UpdateKind::Delete ? record.original : record.current;
    for (std::size_t i = 0; i < delta.fields.size() && i < values.size(); ++i) {
      if (delta.fields[i].name.compare(column, Qt::CaseInsensitive) != 0) continue;
      const Variant& value = record.kind == UpdateKind::Modify && i < record.changed.size() && !record.changed[i]
                                 ? record.original[i]
                                 : values[i];
      return value.isEmptyOrNull() ? QString() : value.toDisplayString();
    }
    return QString();
  };
  return columns;
}

}  // namespace

ClientDataSet::ClientDataSet(QString name) : DataSet(std::move(name)) {}

void ClientDataSet::setCommandText(const QString& text) {
  // The same text leaves the parameters alone, but the dataset is closed either way.
  if (text != commandText_) {
    commandText_ = text;
    params().rebuildFrom(text);
  }
  close();
}

// ---- open, close, local content ----

void ClientDataSet::internalOpen() {
  log_.clear();
  deleted_.clear();
  // Local rows are moved in and the flag is cleared, so they serve one open; the next open asks
  // the provider unless new local rows were set.
  if (hasLocalRows_) {
    resetRecords(std::move(localRows_));
    localRows_.clear();
    hasLocalRows_ = false;
    return;
  }
  if (!remoteServer_ || providerName_.isEmpty()) raiseError(messages::missingProvider());
  DataPacket data = remoteServer_->open(providerName_, commandText_, params());
  fieldDefs() = std::move(data.fields);
  resetRecords(std::move(data.rows));
}

void ClientDataSet::internalClose() {
  log_.clear();
  deleted_.clear();
}

void ClientDataSet::createDataSet() {
  close();
  // Existing definitions win; only when there are none are they derived from the fields, and
  // fields of a kind other than Data are left out.
  if (fieldDefs().empty()) {
    for (int i = 0; i < fieldCount(); ++i) {
      const Field& f = field(i);
      if (f.fieldKind() != FieldKind::Data) continue;
      fieldDefs().push_back(FieldDef{f.fieldName(), f.dataType(), f.size(), f.required(), f.providerFlags().inKey});
    }
  }
  if (fieldDefs().empty()) raiseError(messages::noFieldDefinitions());
  hasLocalRows_ = true;
  localRows_.clear();
  open();
}

void ClientDataSet::loadPacket(const DataPacket& data) {
  close();
  fieldDefs() = data.fields;
  localRows_ = data.rows;
  hasLocalRows_ = true;
  open();
}

void ClientDataSet::loadPacket(DataPacket&& data) {
  close();
  fieldDefs() = std::move(data.fields);
  localRows_ = std::move(data.rows);
  hasLocalRows_ = true;
  open();
}

// Gives the rows as they stand, with unapplied edits included and deleted rows absent; the change
// log itself is not carried.
DataPacket ClientDataSet::packet() const {
  DataPacket data;
  data.fields = fieldDefs();
  data.rows.reserve(records_.size());
  for (const Record& r : records_) data.rows.push_back(r.values);
  return data;
}

void ClientDataSet::emptyDataSet() {
  checkActive();
  // A record still being edited is cancelled first, because the storage it belongs to is about to
  // be cleared.
  if (state() == DataSetState::Edit || state() == DataSetState::Insert) cancel();
  records_.clear();
  log_.clear();
  deleted_.clear();
  setCurrentIndex(-1);
  resyncAfterStorageChange();
}

// A column counts as key when either its definition or its field says so. Order follows the
// definitions: keys "id" and "Linea" give "ID;LINEA".
QString ClientDataSet::primaryKeyFields() const {
  QStringList keys;
  for (const FieldDef& def : fieldDefs()) {
    const Field* f = findField(def.name);
    if (def.inKey || (f && f->providerFlags().inKey)) keys << def.name.toUpper();
  }
  return keys.join(QLatin1Char(';'));
}

// ---- change log ----

void ClientDataSet::recordInserted(const Record& record) {
  log_[record.id] = LogEntry{UpdateStatus::Inserted, {}};
}

void ClientDataSet::recordModified(const Record& record, const std::vector<Variant>& previous) {
  // Only the first change stores the previous values: a column going 5, 6, 7 keeps 5 as its
  // original. A record logged as Inserted stays Inserted however often it is edited.
  if (log_.find(record.id) == log_.end()) log_[record.id] = LogEntry{UpdateStatus::Modified, previous};
}

void ClientDataSet::recordDeleted(Record&& record, int position) {
  auto it = log_.find(record.id);
  if (it != log_.end() && it->second.status == UpdateStatus::Inserted) {
    log_.erase(it);  // never reached the server: nothing to undo there
    return;
  }
  // For a record edited before deletion, the values from before the edit are kept, since those are
  // what the last open or apply left.
  std::vector<Variant> original = it != log_.end() ? std::move(it->second.original) : std::move(record.values);
  if (it != log_.end()) log_.erase(it);
  deleted_.push_back(DeletedEntry{std::move(original), position});
}

UpdateStatus ClientDataSet::updateStatus() const {
  // While a record is being inserted the state answers, without looking in the log.
  if (state() == DataSetState::Insert) return UpdateStatus::Inserted;
  const auto it = log_.find(bookmark());
  return it == log_.end() ? UpdateStatus::Unmodified : it->second.status;
}

// Deletions come first, in the order they were made, then inserted and modified records in storage
// order. Each record pushed gets one source at the same index, which is how applyUpdates finds its
// way back from a recordIndex.
Delta ClientDataSet::buildDelta(std::vector<DeltaSource>* sources) const {
  Delta d;
  d.fields = fieldDefs();
  for (FieldDef& def : d.fields)
    if (const Field* f = findField(def.name)) def.inKey = def.inKey || f->providerFlags().inKey;
  for (std::size_t i = 0; i < deleted_.size(); ++i) {
    d.records.push_back(DeltaRecord{UpdateKind::Delete, deleted_[i].original, {}, {}});
    if (sources) sources->push_back(DeltaSource{0, static_cast<int>(i)});
  }
  for (const Record& r : records_) {
    const auto it = log_.find(r.id);
    if (it == log_.end()) continue;
    DeltaRecord rec;
    if (it->second.status == UpdateStatus::Inserted) {
      rec.kind = UpdateKind::Insert;
      rec.current = r.values;
    } else {
      rec.kind = UpdateKind::Modify;
      rec.original = it->second.original;
      rec.current = r.values;
      rec.changed.resize(r.values.size());
      // Compared by position with the original: {7, "A"} edited to {7, "B"} gives {false, true}. A
      // record edited back to its old values is still sent, with every flag false.
      for (std::size_t c = 0; c < r.values.size(); ++c) rec.changed[c] = r.values[c] != rec.original[c];
    }
    d.records.push_back(std::move(rec));
    if (sources) sources->push_back(DeltaSource{r.id, -1});
  }
  return d;
}

Delta ClientDataSet::delta() const {
  return buildDelta(nullptr);
}

void ClientDataSet::takeRefreshedValues(const std::vector<RefreshedRecord>& refreshed,
                                        const std::vector<DeltaSource>& sources) {
  bool changed = false;
  for (const RefreshedRecord& r : refreshed) {
    // Indexes outside the delta, and records no longer found in storage, are passed over.
    if (r.recordIndex < 0 || r.recordIndex >= static_cast<int>(sources.size())) continue;
    const int row = recordIndexOf(sources[static_cast<std::size_t>(r.recordIndex)].id);
    if (row < 0) continue;
    std::vector<Variant>& values = records_[static_cast<std::size_t>(row)].values;
    for (const auto& [name, value] : r.values) {
      for (std::size_t c = 0; c < fieldDefs().size(); ++c) {
        // Values are written straight into storage, so they create no log entries; only a real
        // difference causes the resync below.
        if (fieldDefs()[c].name.compare(name, Qt::CaseInsensitive) == 0 && values[c] != value) {
          values[c] = value;
          changed = true;
        }
      }
    }
  }
  if (changed) resyncAfterStorageChange();
}

void ClientDataSet::mergeChangeLog() {
  log_.clear();
  deleted_.clear();
}

void ClientDataSet::revertRecord(Bookmark id) {
  const auto it = log_.find(id);
  if (it == log_.end()) return;
  const int index = recordIndexOf(id);
  if (index >= 0) {
    // Undoing an insertion removes the row, while undoing an edit puts the original values back.
    // The caller resyncs afterwards, since storage changes here without notice to the dataset.
    if (it->second.status == UpdateStatus::Inserted)
      records_.erase(records_.begin() + index);
    else
      records_[static_cast<std::size_t>(index)].values = it->second.original;
  }
  log_.erase(it);
}

void ClientDataSet::revertDeleted(int deletedIndex) {
  // Moves the values out of the entry, so the caller must drop it from deleted_ afterwards. The
  // position is clamped because the row count may have changed since the deletion.
  DeletedEntry& entry = deleted_[static_cast<std::size_t>(deletedIndex)];
  const int position = std::clamp(entry.position, 0, recordCount());
  records_.insert(records_.begin() + position, makeRecord(std::move(entry.original)));
}

void ClientDataSet::cancelUpdates() {
  if (state() == DataSetState::Edit || state() == DataSetState::Insert) cancel();
  // The ids are copied first because revertRecord erases from log_, which would invalidate the
  // iterator of a loop over it.
  std::vector<Bookmark> ids;
  for (const auto& [id, entry] : log_) ids.push_back(id);
  for (Bookmark id : ids) revertRecord(id);
  // Last deleted goes back first, so each position fits again. From A, B, C, deleting B and then C
  // stores position 1 twice; undoing inserts C at 1, then B at 1, and gives A, B, C.
  for (int i = static_cast<int>(deleted_.size()) - 1; i >= 0; --i) revertDeleted(i);
  deleted_.clear();
  resyncAfterStorageChange();
}

int ClientDataSet::applyUpdates(int maxErrors) {
  checkActive();
  checkBrowseMode();
  // With nothing to send the answer is 0, even when no provider is set.
  if (changeCount() == 0) return 0;
  if (!remoteServer_ || providerName_.isEmpty()) raiseError(messages::missingProvider());
  std::vector<DeltaSource> sources;
  const Delta d = buildDelta(&sources);
  const ApplyResult result = remoteServer_->applyUpdates(providerName_, commandText_, params(), d);
  const std::vector<ApplyError>& errors = result.errors;
  if (errors.empty()) {
    takeRefreshedValues(result.refreshed, sources);
    mergeChangeLog();
    return 0;
  }
  // The server applied nothing: every record stays in the log unless its handler decides otherwise.
  std::vector<Bookmark> cancelRecords;
  std::vector<int> cancelDeleted;
  std::vector<Bookmark> mergeRecords;
  std::vector<int> mergeDeleted;
  int handled = 0;
  for (const ApplyError& error : errors) {
    // The limit is tested before counting, so maxErrors 0 still handles the first error and stops
    // at the second.
    if (maxErrors >= 0 && handled > maxErrors) break;
    ++handled;
    if (error.recordIndex < 0 || error.recordIndex >= static_cast<int>(sources.size())) continue;
    const DeltaSource& source = sources[static_cast<std::size_t>(error.recordIndex)];
    const DeltaRecord& record = d.records[static_cast<std::size_t>(error.recordIndex)];
    const UpdateKind kind = record.kind;
    // Skip is the default, so without a handler a refused record stays in the log and goes out
    // again with the next apply.
    ReconcileAction action = ReconcileAction::Skip;
    if (OnReconcileError) {
      const QString message = messages::serverRefusal(error.message, columnsOf(*this, d, record));
      OnReconcileError(*this, EReconcileError(message), kind, action);
    }
    // Abort ends the questions, but decisions already collected from earlier errors are still
    // carried out below.
    if (action == ReconcileAction::Abort) break;
    if (action == ReconcileAction::Cancel || action == ReconcileAction::Refresh) {
      // An id of 0 marks a deletion, which is then known by its index in deleted_. Decisions are
      // only collected here, because erasing now would shift the indexes that later errors refer
      // to.
      source.id ? cancelRecords.push_back(source.id) : cancelDeleted.push_back(source.deletedIndex);
    } else if (action == ReconcileAction::Merge) {
      source.id ? mergeRecords.push_back(source.id) : mergeDeleted.push_back(source.deletedIndex);
    }
  }
  for (Bookmark id : cancelRecords) revertRecord(id);
  // Merging drops the log entry and leaves the row with its current values, which become the base
  // for later changes.
  for (Bookmark id : mergeRecords) log_.erase(id);
  std::sort(cancelDeleted.rbegin(), cancelDeleted.rend());
  for (int i : cancelDeleted) revertDeleted(i);
  std::vector<int> dropDeleted = cancelDeleted;
  dropDeleted.insert(dropDeleted.end(), mergeDeleted.begin(), mergeDeleted.end());
  // Highest index first, so an erase never shifts one still to come: for 0 and 2, entry 2 goes,
  // then 0.
  std::sort(dropDeleted.rbegin(), dropDeleted.rend());
  for (int i : dropDeleted) deleted_.erase(deleted_.begin() + i);
  if (!cancelRecords.empty() || !cancelDeleted.empty()) resyncAfterStorageChange();
  // Counts every error the provider reported, including those cancelled, merged or never reached
  // because of the limit.
  return static_cast<int>(errors.size());
}

}  // namespace zentio::db
