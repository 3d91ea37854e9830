/*
 * Turns dataset notifications into handler calls, with modified_ deciding whether the control's
 * own text or the field's value wins. startEditing raises the flag, writePending clears it after a
 * successful write, and record or dataset changes drop it. writing_ holds back the record
 * notifications caused by the link's own write.
 */
#include "ui/controls/field_data_link.h"

namespace zentio::ui {

void FieldDataLink::setFieldName(const QString& name) {
  if (fieldName_ == name) return;
  fieldName_ = name;
  activeChanged();
}

void FieldDataLink::bindField() {
  db::DataSet* ds = dataSet();
  field_ = (active() && ds && !fieldName_.isEmpty()) ? ds->findField(fieldName_) : nullptr;
}

bool FieldDataLink::canModify() const {
  db::DataSet* ds = dataSet();
  return field_ && ds && ds->canModify() && !field_->readOnly();
}

bool FieldDataLink::startEditing() {
  if (!canModify()) return false;
  // edit() comes before the flag is set, so a state change it causes shows the field again while
  // modified_ is still false.
  if (!edit()) return false;
  modified_ = true;
  return true;
}

void FieldDataLink::writePending() {
  if (!modified_ || writing_ || !field_) return;
  // Setting the field notifies this link again; the control's text is already what the field now holds.
  writing_ = true;
  // Clears writing_ even when OnUpdateData throws; modified_ then stays true, so the text is still
  // pending and can be written later.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } resetWriting{writing_};
  if (OnUpdateData) OnUpdateData();
  modified_ = false;
}

void FieldDataLink::activeChanged() {
  bindField();
  modified_ = false;
  wasEditing_ = editing();
  if (OnActiveChange) OnActiveChange();
  if (OnDataChange) OnDataChange();
}

void FieldDataLink::stateChanged() {
  const bool nowEditing = editing();
  if (nowEditing != wasEditing_) {
    wasEditing_ = nowEditing;
    // Cancel and post leave edit state: the control shows the stored value again.
    if (!nowEditing) modified_ = false;
    if (OnEditingChange) OnEditingChange();
  }
  if (!active() || field_ == nullptr) bindField();
  if (!modified_ && OnDataChange) OnDataChange();
}

void FieldDataLink::dataSetChanged() {
  if (!field_ || (dataSet() && dataSet()->findField(fieldName_) != field_)) bindField();
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

void FieldDataLink::recordChanged(db::Field* field) {
  if (writing_) return;
  // A null field stands for the whole record.
  if (field != nullptr && field != field_) return;
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

void FieldDataLink::updateData() {
  writePending();
}

}  // namespace zentio::ui
