/*
 * Passes dataset events on to the links of the controls and keeps the pointers between dataset,
 * source and link in step when one of them goes away. A link registers with its source and a
 * source with its dataset. Events come in through dataEvent, which tells the links before the
 * source's own handler, while a request to edit travels the other way, from link to source to
 * dataset.
 */
#include "db/data_source.h"

#include <algorithm>

namespace zentio::db {

// The virtual activeChanged() call made from here reaches DataLink's own empty version, since the
// derived part is already gone.
DataLink::~DataLink() {
  setDataSource(nullptr);
}

void DataLink::setDataSource(DataSource* source) {
  if (source_ == source) return;
  if (source_) source_->removeLink(this);
  source_ = source;
  if (source_) source_->addLink(this);
  activeChanged();
}

DataSet* DataLink::dataSet() const {
  return source_ ? source_->dataSet() : nullptr;
}

bool DataLink::active() const {
  return source_ && source_->state() != DataSetState::Inactive;
}

bool DataLink::editing() const {
  const DataSetState s = source_ ? source_->state() : DataSetState::Inactive;
  return s == DataSetState::Edit || s == DataSetState::Insert;
}

bool DataLink::edit() {
  if (source_ && !editing()) source_->edit();
  return editing();
}

DataSource::~DataSource() {
  setDataSet(nullptr);
  // The links may outlive the source, so their pointers are cleared directly.
  for (DataLink* link : std::vector<DataLink*>(links_)) link->source_ = nullptr;
}

void DataSource::setDataSet(DataSet* dataSet) {
  if (dataSet_ == dataSet) return;
  if (dataSet_) dataSet_->detachSource(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->attachSource(this);
  dataEvent(DataEvent::ActiveChanged, nullptr);
}

void DataSource::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  dataEvent(DataEvent::ActiveChanged, nullptr);
}

void DataSource::edit() {
  if (autoEdit_ && dataSet_ && dataSet_->state() == DataSetState::Browse) dataSet_->edit();
}

void DataSource::dataSetDestroyed() {
  dataSet_ = nullptr;
  dataEvent(DataEvent::ActiveChanged, nullptr);
}

void DataSource::addLink(DataLink* link) {
  if (std::find(links_.begin(), links_.end(), link) == links_.end()) links_.push_back(link);
}

void DataSource::removeLink(DataLink* link) {
  std::erase(links_, link);
}

void DataSource::dataEvent(DataEvent event, Field* field) {
  // ActiveChanged passes even when disabled, because that is how setEnabled(false) lets the links
  // learn that state() is now Inactive.
  if (!enabled_ && event != DataEvent::ActiveChanged) return;
  // Handlers may add or remove links, so the loops use a copy and check the live list before each
  // call. A link destroyed meanwhile has taken itself off that list.
  const std::vector<DataLink*> links = links_;
  auto stillLinked = [this](DataLink* l) { return std::find(links_.begin(), links_.end(), l) != links_.end(); };
  switch (event) {
    case DataEvent::ActiveChanged:
      for (DataLink* l : links)
        if (stillLinked(l)) l->activeChanged();
      if (OnStateChange) OnStateChange(*this);
      break;
    case DataEvent::StateChanged:
      for (DataLink* l : links)
        if (stillLinked(l)) l->stateChanged();
      if (OnStateChange) OnStateChange(*this);
      break;
    case DataEvent::DataSetChanged:
      for (DataLink* l : links)
        if (stillLinked(l)) l->dataSetChanged();
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case DataEvent::Scrolled:
      for (DataLink* l : links)
        if (stillLinked(l)) l->dataSetScrolled();
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case DataEvent::RecordChanged:
    case DataEvent::FieldChanged:
      for (DataLink* l : links)
        if (stillLinked(l)) l->recordChanged(field);
      if (OnDataChange) OnDataChange(*this, field);
      break;
    case DataEvent::UpdateRecord:
      for (DataLink* l : links)
        if (stillLinked(l)) l->updateData();
      if (OnUpdateData) OnUpdateData(*this);
      break;
  }
}

}  // namespace zentio::db
