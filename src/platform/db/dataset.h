#pragma once

// An in-memory record set with a cursor: the dataset semantics every form and data module relies on. States,
// navigation, editing through a record buffer, bookmarks, search, parameters, and one replaceable handler per
// event. Data sources register to hear about changes; forms never subscribe to a dataset directly.

#include "db/field.h"
#include "db/field_def.h"
#include "db/params.h"
#include "db/variant.h"

#include <QString>
#include <QStringList>

#include <algorithm>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zentio::db {

class DataSource;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

// What a data source hears; see DataSource.
enum class DataEvent {
  ActiveChanged,
  StateChanged,
  DataSetChanged,
  Scrolled,
  RecordChanged,
  FieldChanged,
  UpdateRecord
};

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;
};

using Bookmark = std::uint64_t;  // 0: no record

class DataSet {
 public:
  using Event = std::function<void(DataSet&)>;

  explicit DataSet(QString name = {});
  virtual ~DataSet();
  DataSet(const DataSet&) = delete;
  DataSet& operator=(const DataSet&) = delete;

  const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // Field definitions describe the stored columns; fields are what code and controls use. Fields added before
  // opening are persistent (labels, calculated and lookup fields); the others are created from the definitions
  // at open and dropped at close.
  std::vector<FieldDef>& fieldDefs() { return fieldDefs_; }
  const std::vector<FieldDef>& fieldDefs() const { return fieldDefs_; }
  Field& addField(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
  void removeField(const QString& name);
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  Field& field(int index) const { return *fields_.at(static_cast<std::size_t>(index)); }
  Field* findField(const QString& name) const {
    const RecentName& recent = recentNames_[recentSlot(name)];
    if (recent.field && fieldIndexValid_ && recent.name.size() == name.size() &&
        std::equal(name.constData(), name.constData() + name.size(), recent.name.constData()))
      return recent.field;
    return findFieldIndexed(name);
  }
  // Raises "Field 'NAME' not found" (prefixed with the dataset's name).
  Field& fieldByName(const QString& name) const {
    if (Field* f = findField(name)) return *f;
    fieldNotFound(name);
  }
  Variant fieldValues(const QString& name) const { return fieldByName(name).value(); }
  void setFieldValues(const QString& name, const Variant& value) { fieldByName(name).setValue(value); }
  QStringList fieldNames() const;

  DataSetState state() const { return state_; }
  bool active() const { return state_ != DataSetState::Inactive; }
  void open();
  void close();
  void setActive(bool active) { active ? open() : close(); }
  // Closes and opens again, keeping the position when the record is still there.
  virtual void refresh();

  bool isEmpty() const { return records_.empty() && state_ != DataSetState::Insert; }
  int recordCount() const { return static_cast<int>(records_.size()); }
  // 1-based; 0 when there is no current stored record (empty, or a new record being inserted at the end).
  int recNo() const;
  void setRecNo(int recNo);
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }

  void first();
  void last();
  void next();
  void prior();
  int moveBy(int distance);

  void insert();
  void append();
  void edit();
  virtual void post();
  virtual void cancel();
  void deleteRecord();
  // Posts a changed record or cancels an unchanged one; nothing in browse state.
  void checkBrowseMode();
  bool modified() const { return modified_; }

  Bookmark bookmark() const;
  bool bookmarkValid(Bookmark bookmark) const;
  void gotoBookmark(Bookmark bookmark);

  // keyFields "A;B"; values a single value or an array with one element per key field.
  bool locate(const QString& keyFields, const Variant& values, LocateOptions options = {});
  // The result fields' value(s) of the first matching record, without moving; null when none matches.
  Variant lookup(const QString& keyFields, const Variant& values, const QString& resultFields) const;

  Params& params() { return params_; }
  const Params& params() const { return params_; }
  Param& paramByName(const QString& name) { return params_.paramByName(name); }

  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool canModify() const { return !readOnly_; }

  // Screen updates: data sources hear nothing while disabled and one full change when enabled again.
  void disableControls();
  void enableControls();
  bool controlsDisabled() const { return disableCount_ > 0; }

  // A walk over every record (a report, an export, a group operation): the after-scroll handler, which does the
  // screen's follow-up work for the current record, does not run per record; it runs once when the outermost walk
  // ends, for the record then current, when the cursor moved or a record was inserted or deleted meanwhile.
  // DataSetWalk is the guard.
  void beginWalk() {
    if (walkDepth_++ == 0) ++walkSerial_;
  }
  // Ends one level; the outermost runs the held follow-up (its errors reach the caller).
  void endWalk();
  bool walking() const { return walkDepth_ > 0; }
  // Tells one outermost walk from the next, for what is kept for the length of one walk.
  std::uint64_t walkSerial() const { return walkSerial_; }

  // Events. Each is a single handler: a component that needs one saves the current handler, installs its own
  // and calls the saved one from it. Raising EAbort (Abort()) in a Before event stops the operation silently.
  Event BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  Event BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
  Event BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  Event BeforeRefresh, AfterRefresh;
  Event OnNewRecord;
  Event OnCalcFields;

  // Value of a field in any stored record without moving the cursor (grids, exports). Calculated and lookup
  // fields are computed for that record.
  Variant valueAt(int row, const Field& field) const;
  // The field's display text (formats and OnGetText applied) and edit text in any stored record.
  QString displayTextAt(int row, const Field& field) const;
  QString textAt(int row, const Field& field) const;
  // The display texts of several fields of one stored record, read in one visit (grids).
  std::vector<QString> displayTextsAt(int row, const std::vector<Field*>& fields) const;

  // For fields and data sources.
  Variant fieldData(const Field& field) const {
    if (const Variant* stored = storedCell(field)) return *stored;
    return computeFieldData(field);
  }
  // The common case, a stored column of the current record in browse state, read in place; nullptr otherwise.
  const Variant* storedCell(const Field& field) const {
    if (field.kind_ == FieldKind::Data && field.slot_ >= 0 && rowOverride_ < 0 && state_ == DataSetState::Browse &&
        current_ >= 0 && current_ < static_cast<int>(records_.size()))
      return &records_[static_cast<std::size_t>(current_)].values[static_cast<std::size_t>(field.slot_)];
    return nullptr;
  }
  Variant storedFieldData(const Field& field) const;
  void setFieldData(Field& field, const Variant& value);
  void attachSource(DataSource* source);
  void detachSource(DataSource* source);
  void notify(DataEvent event, Field* field = nullptr);
  QString errorPrefix() const;
  [[noreturn]] void raiseError(const QString& message) const;

 protected:
  struct Record {
    std::vector<Variant> values;
    Bookmark id = 0;
  };

  // Fill fieldDefs_ (when empty) and records_ for opening; the base dataset opens with what it holds.
  virtual void internalOpen();
  virtual void internalClose();
  // Storage changes, called after the records_ vector has changed, for change logs.
  virtual void recordInserted(const Record& record);
  virtual void recordModified(const Record& record, const std::vector<Variant>& previous);
  virtual void recordDeleted(Record&& record, int position);

  void checkActive() const;
  void setState(DataSetState state);
  Record makeRecord(std::vector<Variant> values);
  void resetRecords(std::vector<std::vector<Variant>> rows);
  void bindFields();
  void clearDefaultFields();
  int currentIndex() const { return current_; }
  void setCurrentIndex(int index);
  int dataFieldCount() const;
  int recordIndexOf(Bookmark id) const;
  void invalidateCalcFields() { calcValid_ = false; }
  void resyncAfterStorageChange();

  std::vector<Record> records_;

 private:
  void doEvent(const Event& event);
  void afterScroll();
  void scrollTo(int index, bool bof, bool eof);
  void beginInsertAppend();
  void startInsert(int position);
  void checkRequiredFields();
  void computeCalcFields() const;
  void fillLookupFields() const;
  // The wanted values, one per key field, in the key field's own type.
  std::vector<Variant> wantedValues(const std::vector<Field*>& keys, const Variant& values) const;
  bool recordMatches(int row, const std::vector<Field*>& keys, const std::vector<Variant>& wanted,
                     LocateOptions options) const;
  int findRecord(const std::vector<Field*>& keys, const std::vector<Variant>& wanted, LocateOptions options) const;
  static bool valueMatches(const Variant& have, const Variant& wanted, const Field& key, LocateOptions options);
  std::vector<Field*> keyFieldList(const QString& names) const;
  const std::vector<Variant>* activeValues() const;
  // Runs a read with the fields answering for another stored record, restoring everything afterwards.
  template <typename Read>
  auto readRecord(int row, Read read) const;
  // The same for the record the grid shows in a row: the record in edit reads its edit buffer.
  template <typename Read>
  auto readShownRecord(int row, Read read) const;
  Variant computeFieldData(const Field& field) const;
  void fieldsChanged() { fieldIndexValid_ = false; }

  // Field names are found without regard to case, as the platform does.
  struct FieldNameHash {
    std::size_t operator()(const QString& name) const noexcept;
  };
  struct FieldNameEqual {
    bool operator()(const QString& a, const QString& b) const noexcept {
      return a == b || a.compare(b, Qt::CaseInsensitive) == 0;
    }
  };
  // The names last asked for, in slots chosen by the address of their characters: a loop that reads fields by
  // the same literal names finds them with one exact comparison. Each entry keeps its own copy of the name.
  struct RecentName {
    QString name;
    Field* field = nullptr;
  };
  static constexpr std::size_t kRecentNames = 16;  // the top four bits of a 64-bit hash
  Field* findFieldIndexed(const QString& name) const;
  [[noreturn]] void fieldNotFound(const QString& name) const;
  // Fibonacci hashing of the whole address of the characters: literals sit a few bytes apart.
  static std::size_t recentSlot(const QString& name) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(name.constData()) * 0x9E3779B97F4A7C15ULL) >> 60);
  }

  QString name_;
  int tag_ = 0;
  std::vector<FieldDef> fieldDefs_;
  std::vector<std::unique_ptr<Field>> fields_;
  // Built on the first lookup after the fields changed: code reads fields by name on every record.
  mutable std::unordered_map<QString, Field*, FieldNameHash, FieldNameEqual> fieldIndex_;
  mutable bool fieldIndexValid_ = false;
  mutable RecentName recentNames_[kRecentNames];
  DataSetState state_ = DataSetState::Inactive;
  DataSetState stateBeforeCalc_ = DataSetState::Inactive;
  int current_ = -1;
  bool bof_ = true;
  bool eof_ = true;
  bool modified_ = false;
  bool readOnly_ = false;
  Bookmark nextId_ = 1;
  // The record being edited or inserted, and where an insert goes.
  std::vector<Variant> editBuffer_;
  int insertPosition_ = -1;
  // Calculated and lookup values of the active record.
  mutable std::vector<Variant> calcBuffer_;
  mutable bool calcValid_ = false;
  mutable bool calculating_ = false;
  mutable int calcRecord_ = -2;
  mutable int rowOverride_ = -1;  // valueAt: the record whose values fields answer
  Params params_;
  int disableCount_ = 0;
  bool pendingChange_ = false;
  int walkDepth_ = 0;
  bool scrolledWhileWalking_ = false;
  std::uint64_t walkSerial_ = 0;
  std::vector<DataSource*> sources_;
};

// Suspends screen updates for a scope, error or not.
class ControlsDisabled {
 public:
  explicit ControlsDisabled(DataSet& dataSet) : dataSet_(dataSet) { dataSet_.disableControls(); }
  ~ControlsDisabled() { dataSet_.enableControls(); }
  ControlsDisabled(const ControlsDisabled&) = delete;
  ControlsDisabled& operator=(const ControlsDisabled&) = delete;

 private:
  DataSet& dataSet_;
};

// A walk over a dataset's records for a scope (see DataSet::beginWalk). finish() ends it and runs the held
// follow-up, whose errors reach the caller; a scope left by an error still runs the follow-up once, so the screen
// shows the record then current, but drops the follow-up's own error in favour of the one already on its way.
class DataSetWalk {
 public:
  explicit DataSetWalk(DataSet& dataSet) : dataSet_(&dataSet) { dataSet_->beginWalk(); }
  ~DataSetWalk();
  DataSetWalk(const DataSetWalk&) = delete;
  DataSetWalk& operator=(const DataSetWalk&) = delete;
  void finish();

 private:
  DataSet* dataSet_;
};

// Restores the cursor to a bookmark at the end of a scope when the record still exists.
class BookmarkKeeper {
 public:
  explicit BookmarkKeeper(DataSet& dataSet) : dataSet_(dataSet), bookmark_(dataSet.bookmark()) {}
  ~BookmarkKeeper();
  BookmarkKeeper(const BookmarkKeeper&) = delete;
  BookmarkKeeper& operator=(const BookmarkKeeper&) = delete;

 private:
  DataSet& dataSet_;
  Bookmark bookmark_;
};

}  // namespace zentio::db
