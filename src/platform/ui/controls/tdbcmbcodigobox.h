#pragma once

// TDBCmbCodigoBox: the data-aware coded combo box. Its field holds codes: the entry whose code equals the
// field's text is shown, and on record update the field receives the code of the selected entry (empty when
// none is). Typing, clicking or choosing puts the dataset into edit state through the data source.

#include "db/data_source.h"
#include "ui/controls/tzscmbcodigo.h"

#include <memory>

namespace zentio::ui {

class TDBCmbCodigoBox : public TZsCmbCodigo {
 public:
  explicit TDBCmbCodigoBox(QWidget* parent = nullptr);
  ~TDBCmbCodigoBox() override;

  db::DataSource* dataSource() const;
  void setDataSource(db::DataSource* source);
  const QString& dataField() const { return dataField_; }
  void setDataField(const QString& name);
  bool readOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);
  // The bound field while the dataset is open; nullptr otherwise.
  db::Field* field() const;

  // The entry the edit part shows: the current item when its text is shown, else the first item with the
  // shown text; -1 when the text names no entry.
  int selectedIndex() const;

  void showPopup() override;
  void hidePopup() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  class Link;
  friend class Link;

  // Shows the entry of the field's code.
  void dataChange();
  // Writes the selected entry's code into the field.
  void updateData();
  // The edit part takes typing only while the record is being edited.
  void editingChange();
  // Puts the dataset into edit state when the control, the field and the data source allow it.
  bool editField();
  bool canModify() const;
  void userSelected();
  void selectAllText();

  std::unique_ptr<Link> link_;
  QString dataField_;
  bool readOnly_ = false;
};

}  // namespace zentio::ui
