/*
 * Presents a dataset as table rows and columns, reading cell text on demand and writing edits only
 * to the active record. The data link drives it: rebuild() and stateChanged() bring the remembered
 * row count and insert row up to date, recordChanged() refreshes the active row, and a scroll only
 * calls the grid's callback. A record being inserted has a row of its own, so from there on rows
 * and stored records are numbered differently and recordIndex() converts between them.
 */
#include "ui/grid/dataset_table_model.h"

#include "db/dataset.h"

#include <exception>

namespace zentio::ui {

namespace {

bool isEditingState(db::DataSetState state) {
  return state == db::DataSetState::Edit || state == db::DataSetState::Insert;
}

}  // namespace

void DataSetTableModel::Link::dataSetScrolled() {
  if (model_.OnActiveRecordChanged) model_.OnActiveRecordChanged();
}

DataSetTableModel::DataSetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetTableModel::~DataSetTableModel() {
  // Leaving the source tells the link; nobody may hear about it any more.
  OnActiveRecordChanged = nullptr;
  OnEditError = nullptr;
  blockSignals(true);
  // Detaching can call back into rebuild(), so it is done here, while fields_ and texts_ still
  // exist; as link_ is declared before them, it would otherwise be destroyed after them.
  link_.setDataSource(nullptr);
}

void DataSetTableModel::setColumnFields(const QStringList& names) {
  columnFields_ = names;
  rebuild();
}

db::Field* DataSetTableModel::field(int column) const {
  return column >= 0 && column < static_cast<int>(fields_.size()) ? fields_[static_cast<std::size_t>(column)] : nullptr;
}

int DataSetTableModel::columnOf(const QString& fieldName) const {
  for (std::size_t i = 0; i < fields_.size(); ++i)
    if (fields_[i]->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
  return -1;
}

// With the cursor on record 3 the new row is row 2. With recNo 0 and 10 stored records it is row
// 10, just after the last stored row 9.
int DataSetTableModel::insertRowIndex() const {
  const db::DataSet* ds = link_.active() ? link_.dataSet() : nullptr;
  if (!ds || ds->state() != db::DataSetState::Insert) return -1;
  // An appended record stands after the last one; an inserted one where the cursor was.
  return ds->recNo() == 0 ? ds->recordCount() : ds->recNo() - 1;
}

int DataSetTableModel::wantedRowCount() const {
  const db::DataSet* ds = link_.active() ? link_.dataSet() : nullptr;
  if (!ds) return 0;
  return ds->recordCount() + (ds->state() == db::DataSetState::Insert ? 1 : 0);
}

// With insertRow_ 2, rows 0 and 1 show records 0 and 1, row 2 has no stored record, and row 3
// shows record 2.
std::optional<int> DataSetTableModel::recordIndex(int row) const {
  if (insertRow_ < 0 || row < insertRow_) return row;
  if (row == insertRow_) return std::nullopt;
  return row - 1;
}

int DataSetTableModel::activeRow() const {
  const db::DataSet* ds = link_.active() ? link_.dataSet() : nullptr;
  if (!ds || rowCount_ == 0) return -1;
  if (insertRow_ >= 0) return insertRow_;
  // A new record the model has not taken in yet has no row; the cursor's row still shows its stored record.
  if (ds->state() == db::DataSetState::Insert) return -1;
  const int row = ds->recNo() - 1;
  // The dataset can be ahead of the count the view was told, so a row beyond rowCount_ is not
  // handed out.
  return row < rowCount_ ? row : -1;
}

void DataSetTableModel::rebuild() {
  beginResetModel();
  // The cached rows are laid out in the order of fields_, so they cannot outlive a change of the
  // columns.
  dropTexts();
  fields_.clear();
  if (db::DataSet* ds = link_.active() ? link_.dataSet() : nullptr) {
    if (columnFields_.isEmpty()) {
      for (int i = 0; i < ds->fieldCount(); ++i)
        if (ds->field(i).visible()) fields_.push_back(&ds->field(i));
    } else {
      for (const QString& name : columnFields_)
        if (db::Field* f = ds->findField(name)) fields_.push_back(f);
    }
  }
  rowCount_ = wantedRowCount();
  insertRow_ = insertRowIndex();
  endResetModel();
  // Called after endResetModel(), so that the listener can already ask for indexes of the new
  // rows.
  if (OnActiveRecordChanged) OnActiveRecordChanged();
}

// Compares the remembered rows with those the dataset now needs and reports the smallest change.
// With 10 records, starting an insert wants 11 rows and adds one; a cancel wants 10 again and
// removes it; a post leaves 11 stored records, so no row moves and the cells are only refreshed.
// Any other difference is answered with a full reset.
void DataSetTableModel::stateChanged() {
  // Inserted rows move the others; a post or cancel changes what a record holds.
  dropTexts();
  if (!link_.active()) {
    rebuild();
    return;
  }
  const int wanted = wantedRowCount();
  const int newInsertRow = insertRowIndex();
  if (wanted == rowCount_ + 1 && newInsertRow >= 0 && insertRow_ < 0) {
    // The begin call must come before rowCount_ changes: until then the view has to see the old
    // count.
    beginInsertRows({}, newInsertRow, newInsertRow);
    rowCount_ = wanted;
    insertRow_ = newInsertRow;
    endInsertRows();
  } else if (wanted == rowCount_ - 1 && insertRow_ >= 0 && newInsertRow < 0) {
    beginRemoveRows({}, insertRow_, insertRow_);
    rowCount_ = wanted;
    insertRow_ = -1;
    endRemoveRows();
  } else if (wanted == rowCount_) {
    // A post keeps the count: the inserted record is now a stored one in the same place.
    insertRow_ = newInsertRow;
    if (rowCount_ > 0 && !fields_.empty())
      emit dataChanged(index(0, 0), index(rowCount_ - 1, static_cast<int>(fields_.size()) - 1));
  } else {
    rebuild();
    return;
  }
  if (OnActiveRecordChanged) OnActiveRecordChanged();
}

void DataSetTableModel::recordChanged() {
  // Drops every cached row, not just this one; each is formatted again when it is next asked for.
  dropTexts();
  const int row = activeRow();
  if (row >= 0 && !fields_.empty()) emit dataChanged(index(row, 0), index(row, static_cast<int>(fields_.size()) - 1));
}

QString DataSetTableModel::cellText(int row, int column) const {
  const db::Field* f = field(column);
  const db::DataSet* ds = link_.dataSet();
  if (!f || !ds || row < 0 || row >= rowCount_) return QString();
  // The active record is read through the field so that the text being edited and OnGetText show.
  if (row == activeRow()) return f->displayText();
  const std::optional<int> record = recordIndex(row);
  // The dataset can hold fewer records than the rows last announced, so the record number is
  // checked before it is read.
  if (!record || *record >= ds->recordCount()) return QString();
  return storedText(*record, column);
}

// Formats the whole row on the first request for any of its cells. When 1024 rows are held the
// cache is emptied rather than trimmed. The column must be a valid one, which cellText() checks,
// and the reference holds only until the cache next changes, so cellText() copies it at once.
const QString& DataSetTableModel::storedText(int record, int column) const {
  auto it = texts_.find(record);
  if (it == texts_.end()) {
    if (texts_.size() >= kCachedRows) texts_.clear();
    it = texts_.insert(record, link_.dataSet()->displayTextsAt(record, fields_));
  }
  return (*it)[static_cast<std::size_t>(column)];
}

int DataSetTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rowCount_;
}

int DataSetTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant DataSetTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  switch (role) {
    case Qt::DisplayRole: return cellText(index.row(), index.column());
    case Qt::EditRole: {
      const db::Field* f = field(index.column());
      // The editor starts from the field's text() on the active row; other rows cannot be edited
      // and give their display text.
      return f && index.row() == activeRow() ? f->text() : cellText(index.row(), index.column());
    }
    case Qt::TextAlignmentRole: {
      const db::Field* f = field(index.column());
      return QVariant::fromValue(Qt::AlignVCenter | (f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft));
    }
    default: return {};
  }
}

void DataSetTableModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const {
  const db::Field* f = index.isValid() ? field(index.column()) : nullptr;
  for (QModelRoleData& roleData : roleDataSpan) {
    switch (roleData.role()) {
      case Qt::DisplayRole: roleData.setData(f ? cellText(index.row(), index.column()) : QString()); break;
      case Qt::TextAlignmentRole:
        roleData.setData(
            QVariant::fromValue(Qt::AlignVCenter | (f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft)));
        break;
      case Qt::EditRole: roleData.setData(data(index, Qt::EditRole)); break;
      default: roleData.clearData(); break;
    }
  }
}

QVariant DataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Row headers are left to Qt, which numbers them from 1.
  if (orientation != Qt::Horizontal) return QAbstractTableModel::headerData(section, orientation, role);
  const db::Field* f = field(section);
  if (!f) return {};
  switch (role) {
    case Qt::DisplayRole: return f->displayLabel();
    case Qt::FontRole: {
      const auto it = titleStyles_.constFind(section);
      return it == titleStyles_.constEnd() ? QVariant() : QVariant(it->font);
    }
    case Qt::ForegroundRole: {
      const auto it = titleStyles_.constFind(section);
      return it == titleStyles_.constEnd() ? QVariant() : QVariant(it->color);
    }
    default: return {};
  }
}

void DataSetTableModel::setTitleStyle(int column, const QFont& font, const QColor& color) {
  titleStyles_.insert(column, TitleStyle{font, color});
  emit headerDataChanged(Qt::Horizontal, column, column);
}

void DataSetTableModel::clearTitleStyles() {
  if (titleStyles_.isEmpty()) return;
  titleStyles_.clear();
  if (!fields_.empty()) emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(fields_.size()) - 1);
}

// Answers per column, whichever row is asked for; setData() and the grid's edit() add the
// condition that the row is the active one.
Qt::ItemFlags DataSetTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags result = QAbstractTableModel::flags(index);
  const db::Field* f = field(index.column());
  const db::DataSet* ds = link_.dataSet();
  if (f && ds && ds->canModify() && !f->readOnly() && !f->isCalculatedOrLookup() && !f->isBlob())
    result |= Qt::ItemIsEditable;
  return result;
}

// Puts the dataset into edit state first if needed, then hands the text to the field. An exception
// from either step goes to OnEditError and ends as false. No dataChanged is emitted here: it comes
// from recordChanged() when the link reports the change.
bool DataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.row() != activeRow()) return false;
  db::Field* f = field(index.column());
  if (!f) return false;
  try {
    if (!isEditingState(link_.dataSource()->state()) && !link_.edit()) return false;
    f->setText(value.toString());
  } catch (const std::exception& error) {
    if (OnEditError) OnEditError(error);
    return false;
  }
  return true;
}

}  // namespace zentio::ui
