#pragma once

// A one-line edit bound to a field. Typing puts the dataset into edit state through the data source (AutoEdit);
// the typed text reaches the field when the control is left or the dataset posts. A read-only edit, or one whose
// field or dataset cannot be changed, refuses typing.

#include "ui/controls/data_control_support.h"
#include "ui/controls/field_data_link.h"
#include "ui/services/suite_colors.h"

#include <QLineEdit>

namespace zentio::ui {

class TDBEdit : public QLineEdit {
 public:
  explicit TDBEdit(QWidget* parent = nullptr);

  db::DataSource* dataSource() const { return link_.dataSource(); }
  void setDataSource(db::DataSource* source) { link_.setDataSource(source); }
  const QString& dataField() const { return link_.fieldName(); }
  void setDataField(const QString& name) { link_.setFieldName(name); }
  db::Field* field() const { return link_.field(); }

  // The control's own read-only flag; the field's and the dataset's apply as well.
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);
  ColorCode color() const { return controlColor(*this); }
  void setColor(ColorCode code) { setControlColor(*this, code); }

  // Writes the pending text now; false when the field refused it (the error has been shown).
  bool updateRecord() { return writePendingOrReport(link_); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void showField();
  void applyReadOnly();

  FieldDataLink link_;
  bool readOnly_ = false;
  bool showing_ = false;
};

}  // namespace zentio::ui
