#pragma once

// The link between a dataset and the controls that show it. Each control holds a DataLink; the source tells
// every link what changed and lets a link put the dataset into edit state when the source edits automatically.

#include "db/dataset.h"

#include <functional>
#include <vector>

namespace zentio::db {

class DataSource;

class DataLink {
 public:
  DataLink() = default;
  virtual ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  DataSource* dataSource() const { return source_; }
  void setDataSource(DataSource* source);
  DataSet* dataSet() const;
  bool active() const;
  bool editing() const;
  // Puts the dataset into edit state when the source allows it; true when the dataset is then editing.
  bool edit();

 protected:
  friend class DataSource;
  virtual void activeChanged() {}
  virtual void stateChanged() {}
  virtual void dataSetChanged() {}
  virtual void dataSetScrolled() { dataSetChanged(); }
  virtual void recordChanged(Field* /*field*/) {}
  // The dataset is about to post: a control writes the text it is holding into its field.
  virtual void updateData() {}

 private:
  DataSource* source_ = nullptr;
};

class DataSource {
 public:
  DataSource() = default;
  explicit DataSource(DataSet* dataSet) { setDataSet(dataSet); }
  virtual ~DataSource();
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;

  DataSet* dataSet() const { return dataSet_; }
  void setDataSet(DataSet* dataSet);
  bool autoEdit() const { return autoEdit_; }
  void setAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  DataSetState state() const { return dataSet_ && enabled_ ? dataSet_->state() : DataSetState::Inactive; }
  // Puts the dataset into edit state when AutoEdit is on and it is browsing.
  void edit();

  // Events of the source, single handlers.
  std::function<void(DataSource&)> OnStateChange;
  std::function<void(DataSource&, Field*)> OnDataChange;
  std::function<void(DataSource&)> OnUpdateData;

  // From the dataset.
  void dataEvent(DataEvent event, Field* field);
  void dataSetDestroyed();

  void addLink(DataLink* link);
  void removeLink(DataLink* link);

 private:
  DataSet* dataSet_ = nullptr;
  bool autoEdit_ = true;
  bool enabled_ = true;
  std::vector<DataLink*> links_;
};

}  // namespace zentio::db
