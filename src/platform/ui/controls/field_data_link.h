#pragma once

// The link a data-aware control holds to one field of a data source. It finds the field by name whenever the
// dataset opens, tells the control when to show the field again, and carries the control's part in editing:
// putting the dataset into edit state through the source (AutoEdit) and writing the held text back when the
// dataset is about to post.

#include "db/data_source.h"

#include <QString>

#include <functional>

namespace zentio::ui {

class FieldDataLink : public db::DataLink {
 public:
  FieldDataLink() = default;

  const QString& fieldName() const { return fieldName_; }
  void setFieldName(const QString& name);
  // The linked field while the dataset is open and has it; nullptr otherwise.
  db::Field* field() const { return field_; }

  // The control is showing a text of its own that is not in the field yet.
  bool modified() const { return modified_; }
  // The user changed the control: put the dataset into edit state (when the source allows it) and mark the
  // control's content as pending. False when the field cannot be edited now; the control then shows the
  // field again.
  bool startEditing();
  void reset() { modified_ = false; }
  // Writes the pending content through OnUpdateData, once.
  void writePending();
  bool canModify() const;

  // The control's parts, single handlers.
  std::function<void()> OnDataChange;     // show the field's value again
  std::function<void()> OnEditingChange;  // the dataset entered or left edit state
  std::function<void()> OnActiveChange;   // the dataset opened or closed, or the field changed
  std::function<void()> OnUpdateData;     // write the control's content into field()

 protected:
  void activeChanged() override;
  void stateChanged() override;
  void dataSetChanged() override;
  void recordChanged(db::Field* field) override;
  void updateData() override;

 private:
  void bindField();

  QString fieldName_;
  db::Field* field_ = nullptr;
  bool modified_ = false;
  bool wasEditing_ = false;
  bool writing_ = false;
};

}  // namespace zentio::ui
