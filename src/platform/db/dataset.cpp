/*
 * Holds rows in memory with a cursor on one of them and lets them be read, searched and changed
 * through named fields. open() expects the column definitions and rows to be in place once
 * internalOpen returns; bindFields then ties the fields to slots in the stored rows or in a buffer
 * for calculated values. An edit works on a copy of the row that post writes back and cancel
 * drops, and navigation first settles an open edit through checkBrowseMode. Changes are announced
 * to the attached sources by notify and to the program through event handlers.
 */
#include "db/dataset.h"

#include "db/data_source.h"
#include "db/db_errors.h"
#include "util/exceptions.h"
#include "util/messages.h"

#include <algorithm>
#include <utility>

namespace zentio::db {

namespace {

bool isEditing(DataSetState s) {
  return s == DataSetState::Edit || s == DataSetState::Insert;
}

// Runs a block and restores a flag whatever happens.
class FlagGuard {
 public:
  FlagGuard(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~FlagGuard() { flag_ = saved_; }
  FlagGuard(const FlagGuard&) = delete;
  FlagGuard& operator=(const FlagGuard&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

DataSet::DataSet(QString name) : name_(std::move(name)) {}

DataSet::~DataSet() {
  // dataSetDestroyed clears the source's pointer without calling detachSource, which would change
  // sources_ under this loop.
  for (DataSource* source : sources_) source->dataSetDestroyed();
}

QString DataSet::errorPrefix() const {
  return name_.isEmpty() ? QString() : name_ + QStringLiteral(": ");
}

void DataSet::raiseError(const QString& message) const {
  databaseError(errorPrefix() + message);
}

// ---- fields ----

Field& DataSet::addField(const QString& name, FieldType type, int size, FieldKind kind) {
  if (findField(name)) raiseError(messages::duplicateFieldName(name));
  fields_.push_back(std::make_unique<Field>(*this, name, type, size, kind));
  fieldsChanged();
  Field& added = *fields_.back();
  if (active()) bindFields();
  return added;
}

void DataSet::removeField(const QString& name) {
  auto it = std::find_if(fields_.begin(), fields_.end(),
                         [&](const auto& f) { return f->fieldName().compare(name, Qt::CaseInsensitive) == 0; });
  if (it == fields_.end()) raiseError(messages::fieldNotFound(name));
  fields_.erase(it);
  fieldsChanged();
  // If the removed field had a column, bindFields creates a default field for it, so the column
  // stays readable by name.
  if (active()) bindFields();
}

// Folds case while hashing, so names that differ in case alone get the same hash. ASCII letters
// take a short cut around the Unicode folding.
std::size_t DataSet::FieldNameHash::operator()(const QString& name) const noexcept {
  std::size_t h = 1469598103934665603ULL;
  for (const QChar c : name) {
    const char16_t u = c.unicode();
    const char16_t folded = u < 0x80 ? (u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u) : c.toCaseFolded().unicode();
    h = (h ^ folded) * 1099511628211ULL;
  }
  return h;
}

Field* DataSet::findFieldIndexed(const QString& name) const {
  if (!fieldIndexValid_) {
    fieldIndex_.clear();
    fieldIndex_.reserve(fields_.size());
    // The first field of a name wins, as a search in order would find it.
    for (const auto& f : fields_) fieldIndex_.emplace(f->fieldName(), f.get());
    // The recent names hold raw field pointers, which may belong to removed fields, so they are
    // dropped together with the old index.
    for (RecentName& recent : recentNames_) recent = RecentName{};
    fieldIndexValid_ = true;
  }
  const auto it = fieldIndex_.find(name);
  if (it == fieldIndex_.end()) return nullptr;
  // A deep copy: the asked string may point to characters its owner changes later.
  recentNames_[recentSlot(name)] = RecentName{QString(name.constData(), name.size()), it->second};
  return it->second;
}

void DataSet::fieldNotFound(const QString& name) const {
  raiseError(messages::fieldNotFound(name));
}

QStringList DataSet::fieldNames() const {
  QStringList names;
  for (const auto& f : fields_) names << f->fieldName();
  return names;
}

int DataSet::dataFieldCount() const {
  return static_cast<int>(fieldDefs_.size());
}

// Fields added through addField stay and are bound again at the next open; the ones bindFields
// made go away with the columns they stood for.
void DataSet::clearDefaultFields() {
  std::erase_if(fields_, [](const auto& f) { return f->defaultField_; });
  fieldsChanged();
}

// Gives data fields the position of their column and the other fields a running number in
// calcBuffer_. With columns A and B and a lookup field C, the slots are 0, 1 and 0. It must run
// again when fields or columns change, since the slots index the buffers directly.
void DataSet::bindFields() {
  bool hasPersistentData = false;
  for (const auto& f : fields_) hasPersistentData = hasPersistentData || f->fieldKind() == FieldKind::Data;
  // Columns without a field of their own get one, so every stored column can be read by name.
  std::vector<std::unique_ptr<Field>> defaults;
  for (const FieldDef& def : fieldDefs_) {
    if (findField(def.name)) continue;
    auto f = std::make_unique<Field>(*this, def.name, def.type, def.size, FieldKind::Data);
    f->defaultField_ = true;
    defaults.push_back(std::move(f));
  }
  // Default fields follow the program's own data fields if there are some. Otherwise they go in
  // front, so that stored columns come before calculated ones.
  if (hasPersistentData) {
    for (auto& f : defaults) fields_.push_back(std::move(f));
  } else {
    fields_.insert(fields_.begin(), std::make_move_iterator(defaults.begin()), std::make_move_iterator(defaults.end()));
  }
  fieldsChanged();
  int calcSlot = 0;
  for (const auto& f : fields_) {
    if (f->fieldKind() != FieldKind::Data) {
      f->slot_ = calcSlot++;
      continue;
    }
    f->slot_ = -1;
    for (std::size_t i = 0; i < fieldDefs_.size(); ++i) {
      if (fieldDefs_[i].name.compare(f->fieldName(), Qt::CaseInsensitive) == 0) {
        f->slot_ = static_cast<int>(i);
        // A field declared without a type or size takes the column's; one that states its own
        // keeps it.
        if (f->type_ == FieldType::Unknown) f->type_ = fieldDefs_[i].type;
        if (f->size_ == 0) f->size_ = fieldDefs_[i].size;
        // These marks are copied to default fields alone, so the settings of a field the program
        // added are not overwritten.
        if (f->defaultField_) {
          f->required_ = fieldDefs_[i].required;
          f->providerFlags_.inKey = fieldDefs_[i].inKey;
          f->readOnly_ = fieldDefs_[i].readOnly;
        }
        break;
      }
    }
    if (f->slot_ < 0) raiseError(messages::fieldNotFound(f->fieldName()));
  }
  calcBuffer_.assign(static_cast<std::size_t>(calcSlot), Variant::null());
  calcValid_ = false;
}

// ---- records ----

DataSet::Record DataSet::makeRecord(std::vector<Variant> values) {
  // Pads a short row with nulls and cuts a long one, so a bound slot fits the record. The id stays
  // with the record when its position changes, which is what bookmarks rely on.
  values.resize(fieldDefs_.size(), Variant::null());
  return Record{std::move(values), nextId_++};
}

void DataSet::resetRecords(std::vector<std::vector<Variant>> rows) {
  records_.clear();
  records_.reserve(rows.size());
  for (auto& row : rows) records_.push_back(makeRecord(std::move(row)));
}

// Tries the current record first and then searches from the top; -1 means the record is gone.
int DataSet::recordIndexOf(Bookmark id) const {
  if (current_ >= 0 && current_ < recordCount() && records_[static_cast<std::size_t>(current_)].id == id)
    return current_;
  for (std::size_t i = 0; i < records_.size(); ++i)
    if (records_[i].id == id) return static_cast<int>(i);
  return -1;
}

// Picks the row that field reads come from: the one set by readRecord, else the edit buffer, else
// the current record. During OnCalcFields the state before it decides whether the edit buffer
// counts. The pointer holds until records_ or editBuffer_ changes.
const std::vector<Variant>* DataSet::activeValues() const {
  if (rowOverride_ >= 0) return &records_[static_cast<std::size_t>(rowOverride_)].values;
  const DataSetState s = state_ == DataSetState::CalcFields ? stateBeforeCalc_ : state_;
  if (isEditing(s)) return &editBuffer_;
  if (current_ >= 0 && current_ < recordCount()) return &records_[static_cast<std::size_t>(current_)].values;
  return nullptr;
}

// During an edit this reads the record instead of the edit buffer and so gives the value before
// the change. A record being inserted has no earlier value and gives null.
Variant DataSet::storedFieldData(const Field& field) const {
  if (field.fieldKind() != FieldKind::Data) return fieldData(field);
  if (rowOverride_ < 0 && current_ >= 0 && current_ < recordCount() && state_ != DataSetState::Insert)
    return records_[static_cast<std::size_t>(current_)].values[static_cast<std::size_t>(field.slot_)];
  if (state_ == DataSetState::Insert) return Variant::null();
  return fieldData(field);
}

Variant DataSet::computeFieldData(const Field& field) const {
  if (field.slot_ < 0) return Variant::null();
  if (field.fieldKind() == FieldKind::Data) {
    const std::vector<Variant>* values = activeValues();
    return values ? (*values)[static_cast<std::size_t>(field.slot_)] : Variant::null();
  }
  // A calculated field read during the calculation takes what the buffer holds so far; computing
  // again here would recurse without end.
  if (!calculating_) {
    // -1 stands for the record in the edit buffer, so results computed for a stored row are not
    // reused for it.
    const int row = rowOverride_ >= 0 ? rowOverride_ : (isEditing(state_) ? -1 : current_);
    if (!calcValid_ || calcRecord_ != row) {
      calcRecord_ = row;
      computeCalcFields();
    }
  }
  return calcBuffer_[static_cast<std::size_t>(field.slot_)];
}

void DataSet::setFieldData(Field& field, const Variant& value) {
  const bool calcField = field.fieldKind() != FieldKind::Data;
  // Inside OnCalcFields a calculated value is stored without edit state, validation or events;
  // otherwise merely showing a record would count as changing it.
  if (calcField && state_ == DataSetState::CalcFields) {
    calcBuffer_[static_cast<std::size_t>(field.slot_)] = value;
    return;
  }
  if (!isEditing(state_)) raiseError(messages::notEditing());
  if (field.readOnly() && !calcField) raiseError(messages::fieldReadOnly(field.displayName()));
  // Validation comes before the value is stored, so a handler that throws leaves the old value in
  // place.
  if (field.OnValidate) {
    field.validatingValue_ = value;
    FlagGuard validating(field.validating_, true);
    field.OnValidate(field);
  }
  if (calcField) {
    calcBuffer_[static_cast<std::size_t>(field.slot_)] = value;
  } else {
    editBuffer_[static_cast<std::size_t>(field.slot_)] = value;
    // Calculated values may depend on this column. The branch above leaves calcValid_ alone, since
    // computing again would overwrite the value just set.
    calcValid_ = false;
  }
  // checkBrowseMode later uses this mark to choose between post and cancel.
  modified_ = true;
  notify(DataEvent::FieldChanged, &field);
  if (field.OnChange) field.OnChange(field);
}

// Runs read with row standing in for the current record, without moving the cursor or raising
// scroll events. The destructor of Restore brings back the former override and calculated values
// even when read throws, so calls can nest.
template <typename Read>
auto DataSet::readRecord(int row, Read read) const {
  struct Restore {
    const DataSet& ds;
    int override;
    bool valid;
    int record;
    std::vector<Variant> buffer;
    ~Restore() {
      ds.rowOverride_ = override;
      ds.calcBuffer_ = std::move(buffer);
      ds.calcValid_ = valid;
      ds.calcRecord_ = record;
    }
  } restore{*this, rowOverride_, calcValid_, calcRecord_, calcBuffer_};
  rowOverride_ = row;
  calcValid_ = false;
  // The result is returned by value, so it is complete before Restore puts the old buffer back.
  return read();
}

Variant DataSet::valueAt(int row, const Field& field) const {
  if (row < 0 || row >= recordCount()) return Variant::null();
  // The edited row is read through the edit buffer, so the caller sees the values not yet posted.
  if (row == current_ && state_ == DataSetState::Edit) return fieldData(field);
  if (field.fieldKind() == FieldKind::Data)
    return records_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(field.slot_)];
  return readRecord(row, [&] { return fieldData(field); });
}

// The edited row must be read without an override, because activeValues prefers the override to
// the edit buffer and would give the values before the edit.
template <typename Read>
auto DataSet::readShownRecord(int row, Read read) const {
  if (row == current_ && state_ == DataSetState::Edit) return read();
  return readRecord(row, read);
}

QString DataSet::displayTextAt(int row, const Field& field) const {
  if (row < 0 || row >= recordCount()) return QString();
  return readShownRecord(row, [&] { return field.displayText(); });
}

// Reads the whole row under one override, so its calculated fields are computed once and not again
// for each column. A row out of range gives empty texts, one per field.
std::vector<QString> DataSet::displayTextsAt(int row, const std::vector<Field*>& fields) const {
  std::vector<QString> texts(fields.size());
  if (row < 0 || row >= recordCount()) return texts;
  readShownRecord(row, [&] {
    for (std::size_t i = 0; i < fields.size(); ++i) texts[i] = fields[i]->displayText();
    return 0;
  });
  return texts;
}

QString DataSet::textAt(int row, const Field& field) const {
  if (row < 0 || row >= recordCount()) return QString();
  return readShownRecord(row, [&] { return field.text(); });
}

void DataSet::fillLookupFields() const {
  for (const auto& f : fields_) {
    // Without an open lookup dataset the field stays null, as computeCalcFields has just cleared
    // the buffer.
    if (f->fieldKind() != FieldKind::Lookup || !f->lookupDataSet() || !f->lookupDataSet()->active()) continue;
    const QStringList keys = f->keyFields().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    Variant keyValues;
    if (keys.size() == 1) {
      keyValues = fieldByName(keys.front().trimmed()).value();
    } else {
      keyValues = Variant::array(0, static_cast<int>(keys.size()) - 1);
      for (int i = 0; i < keys.size(); ++i) keyValues[i] = fieldByName(keys[i].trimmed()).value();
    }
    // lookup reads the other dataset without moving its cursor. A key that OnCalcFields computes
    // is still null at this point, since that handler runs later.
    calcBuffer_[static_cast<std::size_t>(f->slot_)] =
        f->lookupDataSet()->lookup(f->lookupKeyFields(), keyValues, f->lookupResultField());
  }
}

void DataSet::computeCalcFields() const {
  std::fill(calcBuffer_.begin(), calcBuffer_.end(), Variant::null());
  auto* self = const_cast<DataSet*>(this);
  FlagGuard calculating(calculating_, true);
  // Lookup fields come first so that OnCalcFields can build on their values.
  fillLookupFields();
  if (OnCalcFields) {
    self->stateBeforeCalc_ = state_;
    // The state is set directly because setState would notify the sources and clear modified_ in
    // the middle of an edit.
    self->state_ = DataSetState::CalcFields;
    try {
      OnCalcFields(*self);
    } catch (...) {
      self->state_ = stateBeforeCalc_;
      throw;
    }
    self->state_ = stateBeforeCalc_;
  }
  calcValid_ = true;
}

// ---- notifications ----

void DataSet::attachSource(DataSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void DataSet::detachSource(DataSource* source) {
  std::erase(sources_, source);
}

void DataSet::notify(DataEvent event, Field* field) {
  // Changes made while controls are disabled are merely noted, and enableControls sends one
  // DataSetChanged for them. UpdateRecord asks for text and changes nothing itself, so it leaves
  // no mark.
  if (disableCount_ > 0) {
    if (event != DataEvent::UpdateRecord) pendingChange_ = true;
    return;
  }
  // A source may detach while being told; work on a copy.
  const std::vector<DataSource*> sources = sources_;
  for (DataSource* source : sources)
    if (std::find(sources_.begin(), sources_.end(), source) != sources_.end()) source->dataEvent(event, field);
}

void DataSet::disableControls() {
  ++disableCount_;
}

void DataSet::enableControls() {
  // A surplus call is ignored, which keeps the count from going below zero.
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && pendingChange_) {
    pendingChange_ = false;
    notify(DataEvent::DataSetChanged);
  }
}

void DataSet::doEvent(const Event& event) {
  if (event) event(*this);
}

void DataSet::afterScroll() {
  // Moves during a walk are noted here, and endWalk raises AfterScroll once for them when the
  // outermost walk ends.
  if (walkDepth_ > 0) {
    scrolledWhileWalking_ = true;
    return;
  }
  doEvent(AfterScroll);
}

void DataSet::endWalk() {
  if (walkDepth_ == 0 || --walkDepth_ > 0 || !scrolledWhileWalking_) return;
  scrolledWhileWalking_ = false;
  // A record being inserted counts as current, as after an insert.
  if (active() && (!records_.empty() || state_ == DataSetState::Insert)) doEvent(AfterScroll);
}

// An exception leaving a destructor would end the program, so errors from AfterScroll are dropped
// here. Calling finish() first lets them reach the caller.
DataSetWalk::~DataSetWalk() {
  if (!dataSet_) return;
  try {
    dataSet_->endWalk();
  } catch (...) {
  }
}

void DataSetWalk::finish() {
  // The pointer is cleared before endWalk runs, so the destructor does not end the walk a second
  // time if AfterScroll throws.
  DataSet* dataSet = std::exchange(dataSet_, nullptr);
  if (dataSet) dataSet->endWalk();
}

// A change of state also clears modified_, so a new edit starts out as unchanged.
void DataSet::setState(DataSetState state) {
  if (state_ == state) return;
  state_ = state;
  modified_ = false;
  notify(DataEvent::StateChanged);
}

void DataSet::checkActive() const {
  if (!active()) raiseError(messages::closedDataSet());
}

// ---- open and close ----

void DataSet::internalOpen() {}
void DataSet::internalClose() {}
void DataSet::recordInserted(const Record&) {}
void DataSet::recordModified(const Record&, const std::vector<Variant>&) {}
void DataSet::recordDeleted(Record&&, int) {}

void DataSet::open() {
  if (active()) return;
  doEvent(BeforeOpen);
  internalOpen();
  try {
    bindFields();
  } catch (...) {
    // bindFields raises when a data field has no column. The state is still Inactive here, so
    // dropping the rows is enough to leave the dataset closed.
    internalClose();
    records_.clear();
    throw;
  }
  // Cursor, bounds and state are set before ActiveChanged goes out, since its receivers may read
  // the dataset at once.
  current_ = records_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = records_.empty();
  editBuffer_.clear();
  state_ = DataSetState::Browse;
  modified_ = false;
  notify(DataEvent::ActiveChanged);
  doEvent(AfterOpen);
  if (!records_.empty()) afterScroll();
}

void DataSet::close() {
  if (!active()) return;
  // This is the last chance to post an open edit: what is still in the edit buffer afterwards is
  // dropped, not posted.
  doEvent(BeforeClose);
  internalClose();
  records_.clear();
  editBuffer_.clear();
  clearDefaultFields();
  current_ = -1;
  bof_ = eof_ = true;
  state_ = DataSetState::Inactive;
  modified_ = false;
  calcValid_ = false;
  notify(DataEvent::ActiveChanged);
  doEvent(AfterClose);
}

void DataSet::refresh() {
  checkActive();
  checkBrowseMode();
  doEvent(BeforeRefresh);
  // The place is remembered by position and by key values, both taken before the rows go. A record
  // with the same key wins; failing that, the old position is clamped, so index 9 with 5 rows left
  // becomes 4.
  const int position = current_;
  std::vector<QString> keyNames;
  for (const auto& def : fieldDefs_)
    if (def.inKey) keyNames.push_back(def.name);
  Variant keyValues;
  if (!keyNames.empty() && current_ >= 0) {
    keyValues = Variant::array(0, static_cast<int>(keyNames.size()) - 1);
    for (std::size_t i = 0; i < keyNames.size(); ++i) keyValues[static_cast<int>(i)] = fieldByName(keyNames[i]).value();
  }
  {
    // Keeps controls from reading the dataset while its rows are being replaced.
    ControlsDisabled quiet(*this);
    // Reopen without the open and close events: refresh is its own operation.
    internalClose();
    records_.clear();
    internalOpen();
    bindFields();
    current_ = records_.empty() ? -1 : std::clamp(position, 0, recordCount() - 1);
    if (!keyNames.empty() && !keyValues.isEmpty()) {
      QString joined;
      for (const QString& k : keyNames) joined += (joined.isEmpty() ? QString() : QStringLiteral(";")) + k;
      const std::vector<Field*> keys = keyFieldList(joined);
      const std::vector<Variant> wanted = wantedValues(keys, keyNames.size() == 1 ? keyValues.at(0) : keyValues);
      for (int row = 0; row < recordCount(); ++row) {
        if (recordMatches(row, keys, wanted, {})) {
          current_ = row;
          break;
        }
      }
    }
    bof_ = current_ <= 0;
    eof_ = records_.empty();
    calcValid_ = false;
    // Set by hand so that the end of the quiet block sends a DataSetChanged even if nothing was
    // noted during the reload.
    pendingChange_ = true;
  }
  doEvent(AfterRefresh);
}

// ---- navigation ----

int DataSet::recNo() const {
  // A record being appended has no number yet and gives 0, although current_ still points at the
  // row it came from.
  if (state_ == DataSetState::Insert && insertPosition_ >= recordCount()) return 0;
  return current_ >= 0 ? current_ + 1 : 0;
}

void DataSet::setRecNo(int recNo) {
  checkActive();
  checkBrowseMode();
  // Numbers count from 1, and one out of range is ignored. The check follows checkBrowseMode
  // because a post there can change the record count.
  if (recNo < 1 || recNo > recordCount() || recNo - 1 == current_) return;
  scrollTo(recNo - 1, false, false);
}

void DataSet::setCurrentIndex(int index) {
  current_ = index;
  calcValid_ = false;
}

// The flags are set before anyone hears of the move, so controls and AfterScroll see where the cursor is.
void DataSet::scrollTo(int index, bool bof, bool eof) {
  doEvent(BeforeScroll);
  setCurrentIndex(index);
  bof_ = bof;
  eof_ = eof;
  notify(DataEvent::Scrolled);
  afterScroll();
}

void DataSet::first() {
  checkActive();
  checkBrowseMode();
  // The scroll events belong to a real move; on the first row already, the flags alone are set.
  if (!records_.empty() && current_ != 0) {
    scrollTo(0, true, false);
    return;
  }
  bof_ = true;
  eof_ = records_.empty();
}

void DataSet::last() {
  checkActive();
  checkBrowseMode();
  if (!records_.empty() && current_ != recordCount() - 1) {
    scrollTo(recordCount() - 1, false, true);
    return;
  }
  eof_ = true;
  bof_ = records_.empty();
}

void DataSet::next() {
  moveBy(1);
}
void DataSet::prior() {
  moveBy(-1);
}

int DataSet::moveBy(int distance) {
  checkActive();
  checkBrowseMode();
  if (distance == 0) return 0;
  if (records_.empty()) {
    bof_ = eof_ = true;
    return 0;
  }
  // With 5 records, index 3 and a distance of 4, the target is 4 and moved is 1, short of the
  // request, so eof_ is set. From the last row next() moves 0 and sets eof_, which ends a loop
  // that runs until then. Landing exactly on the last row does not set it.
  const int target = std::clamp(current_ + distance, 0, recordCount() - 1);
  const int moved = target - current_;
  const bool bof = distance < 0 && moved > distance;
  const bool eof = distance > 0 && moved < distance;
  if (moved != 0) {
    scrollTo(target, bof, eof);
  } else {
    bof_ = bof;
    eof_ = eof;
  }
  return moved;
}

Bookmark DataSet::bookmark() const {
  if (current_ < 0 || current_ >= recordCount()) return 0;
  return records_[static_cast<std::size_t>(current_)].id;
}

bool DataSet::bookmarkValid(Bookmark bookmark) const {
  return bookmark != 0 && recordIndexOf(bookmark) >= 0;
}

void DataSet::gotoBookmark(Bookmark bookmark) {
  checkActive();
  checkBrowseMode();
  const int index = recordIndexOf(bookmark);
  if (index < 0) raiseError(messages::recordNotFound());
  if (index != current_) scrollTo(index, false, false);
  // Needed when the record was already current and scrollTo did not run.
  bof_ = eof_ = false;
}

BookmarkKeeper::~BookmarkKeeper() {
  try {
    // If the record has been deleted meanwhile, the cursor stays where it is.
    if (dataSet_.active() && dataSet_.bookmarkValid(bookmark_)) dataSet_.gotoBookmark(bookmark_);
  } catch (...) {
  }
}

// ---- search ----

std::vector<Field*> DataSet::keyFieldList(const QString& names) const {
  std::vector<Field*> keys;
  for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) keys.push_back(&fieldByName(n.trimmed()));
  return keys;
}

// Converts the search values to the key columns' types once, before the rows are compared. Text is
// left as it is because valueMatches compares it as strings, and an empty value counts as null.
std::vector<Variant> DataSet::wantedValues(const std::vector<Field*>& keys, const Variant& values) const {
  std::vector<Variant> wanted;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const Variant v =
        keys.size() == 1 && !values.isArray() ? values : values.at(values.lowBound() + static_cast<int>(k));
    if (v.isEmptyOrNull() || keys[k]->isText() || v.isText())
      wanted.push_back(v.isEmpty() ? Variant::null() : v);
    else
      wanted.push_back(keys[k]->coerce(v));
  }
  return wanted;
}

bool DataSet::recordMatches(int row, const std::vector<Field*>& keys, const std::vector<Variant>& wanted,
                            LocateOptions options) const {
  // The row in edit state has its newest values in the edit buffer, so it has to go through
  // valueAt.
  const bool stored = !(row == current_ && state_ == DataSetState::Edit);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    const Field& key = *keys[k];
    // Stored columns are compared in place; only calculated values are computed for the row.
    if (stored && key.fieldKind() == FieldKind::Data) {
      const Variant& have = records_[static_cast<std::size_t>(row)].values[static_cast<std::size_t>(key.slot_)];
      if (!valueMatches(have, wanted[k], key, options)) return false;
    } else if (!valueMatches(valueAt(row, key), wanted[k], key, options)) {
      return false;
    }
  }
  return true;
}

bool DataSet::valueMatches(const Variant& have, const Variant& wanted, const Field& key, LocateOptions options) {
  const bool haveNothing = have.isEmptyOrNull();
  // Null matches null alone, and an empty stored value counts as null. A partial search for ""
  // therefore does not find unset columns.
  if (wanted.isNull() || haveNothing) return wanted.isNull() == haveNothing;
  if (have.kind() == wanted.kind() && !(options.partialKey || options.caseInsensitive)) return have == wanted;
  if (key.isText() || wanted.isText()) {
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const QString h = have.toString();
    const QString t = wanted.toString();
    // With partialKey, "Par" finds "Paris". Numbers take this path too when the searched value is
    // text.
    return options.partialKey ? h.startsWith(t, cs) : h.compare(t, cs) == 0;
  }
  return have.sameValue(wanted);
}

// Moves to the first match from the top. When nothing matches, the cursor stays, though an open
// edit has already been settled.
bool DataSet::locate(const QString& keyFields, const Variant& values, LocateOptions options) {
  checkActive();
  checkBrowseMode();
  const std::vector<Field*> keys = keyFieldList(keyFields);
  const std::vector<Variant> wanted = wantedValues(keys, values);
  const int found = findRecord(keys, wanted, options);
  if (found >= 0) {
    if (found != current_) scrollTo(found, false, false);
    bof_ = eof_ = false;
    return true;
  }
  return false;
}

// Gives the first matching row or -1. The short path is closed during an edit because it reads
// records_ and would miss the values in the edit buffer.
int DataSet::findRecord(const std::vector<Field*>& keys, const std::vector<Variant>& wanted,
                        LocateOptions options) const {
  // One stored key searched exactly: compare the stored values in place.
  if (keys.size() == 1 && keys[0]->fieldKind() == FieldKind::Data && !wanted[0].isNull() && !options.partialKey &&
      !options.caseInsensitive && !isEditing(state_)) {
    const std::size_t slot = static_cast<std::size_t>(keys[0]->slot_);
    const Variant& w = wanted[0];
    for (std::size_t row = 0; row < records_.size(); ++row) {
      const Variant& have = records_[row].values[slot];
      if (have == w) return static_cast<int>(row);
      // Values of the same kind that differ under == cannot match here, so the slower comparison
      // is left for differing kinds.
      if (have.kind() != w.kind() && valueMatches(have, w, *keys[0], options)) return static_cast<int>(row);
    }
    return -1;
  }
  for (int row = 0; row < recordCount(); ++row)
    if (recordMatches(row, keys, wanted, options)) return row;
  return -1;
}

// One result field gives a plain value, several give an array based at 0. A closed dataset or a
// missing record gives null.
Variant DataSet::lookup(const QString& keyFields, const Variant& values, const QString& resultFields) const {
  if (!active()) return Variant::null();
  const std::vector<Field*> keys = keyFieldList(keyFields);
  const std::vector<Field*> results = keyFieldList(resultFields);
  const std::vector<Variant> wanted = wantedValues(keys, values);
  const int row = findRecord(keys, wanted, {});
  if (row >= 0) {
    if (results.size() == 1) return valueAt(row, *results.front());
    Variant out = Variant::array(0, static_cast<int>(results.size()) - 1);
    for (std::size_t i = 0; i < results.size(); ++i) out[static_cast<int>(i)] = valueAt(row, *results[i]);
    return out;
  }
  return Variant::null();
}

// ---- editing ----

void DataSet::checkBrowseMode() {
  checkActive();
  if (!isEditing(state_)) return;
  // Controls hand in the text they hold first, as this may set modified_. If post then raises, the
  // move that led here does not take place.
  notify(DataEvent::UpdateRecord);
  if (modified_)
    post();
  else
    cancel();
}

void DataSet::beginInsertAppend() {
  checkActive();
  checkBrowseMode();
  if (!canModify()) raiseError(messages::readOnlyDataSet());
  doEvent(BeforeInsert);
  doEvent(BeforeScroll);
}

void DataSet::startInsert(int position) {
  editBuffer_.assign(fieldDefs_.size(), Variant::null());
  insertPosition_ = position;
  calcValid_ = false;
  // The state must be Insert before OnNewRecord, or setFieldData would refuse the defaults it
  // sets. The sources hear of it after the defaults are in.
  state_ = DataSetState::Insert;
  try {
    doEvent(OnNewRecord);
  } catch (...) {
    state_ = DataSetState::Browse;
    editBuffer_.clear();
    calcValid_ = false;
    throw;
  }
  // Defaults do not count as a change, so a new record left untouched is cancelled by
  // checkBrowseMode and not posted.
  modified_ = false;
  notify(DataEvent::StateChanged);
  doEvent(AfterInsert);
  afterScroll();
}

void DataSet::insert() {
  beginInsertAppend();
  startInsert(current_ < 0 ? 0 : current_);
}

void DataSet::append() {
  beginInsertAppend();
  // A position equal to the record count marks an append, which recNo also relies on.
  startInsert(recordCount());
}

void DataSet::edit() {
  checkActive();
  if (isEditing(state_)) return;
  // There is no row to copy, so editing an empty dataset starts a new record instead.
  if (records_.empty()) {
    insert();
    return;
  }
  if (!canModify()) raiseError(messages::readOnlyDataSet());
  doEvent(BeforeEdit);
  editBuffer_ = records_[static_cast<std::size_t>(current_)].values;
  calcValid_ = false;
  setState(DataSetState::Edit);
  doEvent(AfterEdit);
}

void DataSet::checkRequiredFields() {
  for (const auto& f : fields_) {
    if (f->required() && !f->readOnly() && f->fieldKind() == FieldKind::Data && f->isNull())
      raiseError(messages::fieldRequired(f->displayName()));
  }
}

void DataSet::post() {
  checkActive();
  if (!isEditing(state_)) return;
  notify(DataEvent::UpdateRecord);
  doEvent(BeforePost);
  // Runs after BeforePost, which may still fill values in. An exception up to this point leaves
  // the edit open with its buffer.
  checkRequiredFields();
  if (state_ == DataSetState::Insert) {
    const int position = std::clamp(insertPosition_, 0, recordCount());
    records_.insert(records_.begin() + position, makeRecord(editBuffer_));
    setCurrentIndex(position);
    recordInserted(records_[static_cast<std::size_t>(position)]);
  } else {
    Record& record = records_[static_cast<std::size_t>(current_)];
    // Posting values equal to the stored ones is not reported through recordModified.
    if (record.values != editBuffer_) {
      // The old values are moved out before the new ones go in, so that the hook receives both.
      std::vector<Variant> previous = std::move(record.values);
      record.values = editBuffer_;
      recordModified(record, previous);
    }
  }
  editBuffer_.clear();
  insertPosition_ = -1;
  calcValid_ = false;
  bof_ = eof_ = false;
  setState(DataSetState::Browse);
  notify(DataEvent::DataSetChanged);
  doEvent(AfterPost);
}

void DataSet::cancel() {
  checkActive();
  if (!isEditing(state_)) return;
  doEvent(BeforeCancel);
  editBuffer_.clear();
  insertPosition_ = -1;
  calcValid_ = false;
  // An insert has not moved current_, so dropping the buffer brings the earlier record back.
  if (current_ >= recordCount()) current_ = recordCount() - 1;
  setState(DataSetState::Browse);
  notify(DataEvent::DataSetChanged);
  doEvent(AfterCancel);
}

void DataSet::deleteRecord() {
  checkActive();
  // The new record is not in records_ yet, so cancelling is enough to remove it.
  if (state_ == DataSetState::Insert) {
    cancel();
    return;
  }
  if (records_.empty()) raiseError(messages::emptyDataSet());
  if (!canModify()) raiseError(messages::readOnlyDataSet());
  notify(DataEvent::UpdateRecord);
  doEvent(BeforeDelete);
  doEvent(BeforeScroll);
  if (state_ == DataSetState::Edit) {
    editBuffer_.clear();
    state_ = DataSetState::Browse;
  }
  const int removedAt = current_;
  Record removed = std::move(records_[static_cast<std::size_t>(current_)]);
  records_.erase(records_.begin() + current_);
  // The following record moves up into the gap. After the last one is deleted the cursor steps
  // back: with 3 rows, index 2 becomes 1, and with a single row it becomes -1.
  if (current_ >= recordCount()) current_ = recordCount() - 1;
  calcValid_ = false;
  bof_ = records_.empty() || current_ == 0;
  eof_ = records_.empty();
  recordDeleted(std::move(removed), removedAt);
  setState(DataSetState::Browse);
  notify(DataEvent::DataSetChanged);
  doEvent(AfterDelete);
  afterScroll();
}

// Brings the cursor into line after records_ was changed without going through insert, post or
// delete. A position still in range is kept; -1 becomes 0 once there are rows.
void DataSet::resyncAfterStorageChange() {
  if (records_.empty()) {
    current_ = -1;
    bof_ = eof_ = true;
  } else if (current_ < 0 || current_ >= recordCount()) {
    current_ = std::clamp(current_, 0, recordCount() - 1);
  }
  calcValid_ = false;
  notify(DataEvent::DataSetChanged);
}

}  // namespace zentio::db
