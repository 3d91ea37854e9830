#pragma once

// A table model over a dataset that holds no copy of the records: every cell is read from the dataset when the
// view asks for it (DataSet::valueAt for stored records, the field itself for the active one). The model hears
// the dataset through a data link and brackets every change of its row count strictly (begin/end insert,
// remove or reset), answering its own remembered count in between.
//
// The display texts of the stored rows it was asked for are kept, a whole row at a time, so painting formats a
// row once: they are dropped when the rows or their state change, when a record changes, and at every full
// change of the dataset. The active record is always read through its fields.

#include "db/data_source.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace zentio::ui {

class DataSetTableModel : public QAbstractTableModel {
 public:
  explicit DataSetTableModel(QObject* parent = nullptr);
  ~DataSetTableModel() override;

  db::DataSource* dataSource() const { return link_.dataSource(); }
  void setDataSource(db::DataSource* source) { link_.setDataSource(source); }
  db::DataSet* dataSet() const { return link_.dataSet(); }
  // The fields shown, in order; empty: every visible field of the dataset.
  const QStringList& columnFields() const { return columnFields_; }
  void setColumnFields(const QStringList& names);
  // The field of a column; nullptr while the dataset is closed.
  db::Field* field(int column) const;
  int columnOf(const QString& fieldName) const;

  // The model row of the dataset's active record (the record being inserted included); -1 when none.
  int activeRow() const;
  // The record number a row shows (1-based position; the row being inserted counts where it stands).
  int recordNumber(int row) const { return row + 1; }
  // The text a cell shows.
  QString cellText(int row, int column) const;

  // Title fonts and colours, per column, for the title links.
  void setTitleStyle(int column, const QFont& font, const QColor& color);
  void clearTitleStyles();

  // Single slots for the grid.
  std::function<void()> OnActiveRecordChanged;             // the cursor moved, or the rows were rebuilt
  std::function<void(const std::exception&)> OnEditError;  // a cell edit the field refused

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Every role a painted cell asks for, answered with one look at the field.
  void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

 private:
  class Link;
  friend class Link;

  void rebuild();
  void stateChanged();
  void recordChanged();
  int wantedRowCount() const;
  int insertRowIndex() const;
  // The stored record a row shows, or nullopt for the row being inserted.
  std::optional<int> recordIndex(int row) const;
  // The cached display text of a stored record's column.
  const QString& storedText(int record, int column) const;
  void dropTexts() const { texts_.clear(); }

  class Link : public db::DataLink {
   public:
    explicit Link(DataSetTableModel& model) : model_(model) {}

   protected:
    void activeChanged() override { model_.rebuild(); }
    void dataSetChanged() override { model_.rebuild(); }
    void dataSetScrolled() override;
    void stateChanged() override { model_.stateChanged(); }
    void recordChanged(db::Field*) override { model_.recordChanged(); }

   private:
    DataSetTableModel& model_;
  };

  Link link_{*this};
  QStringList columnFields_;
  std::vector<db::Field*> fields_;
  int rowCount_ = 0;
  int insertRow_ = -1;  // the row of the record being inserted, while there is one
  struct TitleStyle {
    QFont font;
    QColor color;
  };
  QHash<int, TitleStyle> titleStyles_;
  // By stored record; a few screens of rows at most.
  static constexpr qsizetype kCachedRows = 1024;
  mutable QHash<int, std::vector<QString>> texts_;
};

}  // namespace zentio::ui
