#pragma once

// A multi-line text bound to a memo or text field; edits as TDBEdit does, with Enter starting a new line.

#include "ui/controls/data_control_support.h"
#include "ui/controls/field_data_link.h"
#include "ui/services/suite_colors.h"

#include <QPlainTextEdit>

namespace zentio::ui {

class TDBMemo : public QPlainTextEdit {
 public:
  explicit TDBMemo(QWidget* parent = nullptr);

  db::DataSource* dataSource() const { return link_.dataSource(); }
  void setDataSource(db::DataSource* source) { link_.setDataSource(source); }
  const QString& dataField() const { return link_.fieldName(); }
  void setDataField(const QString& name) { link_.setFieldName(name); }
  db::Field* field() const { return link_.field(); }

  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly);
  ColorCode color() const { return controlColor(*this); }
  void setColor(ColorCode code) { setControlColor(*this, code); }
  // The text as the field gets it; blank lines and line breaks kept.
  QString text() const { return toPlainText(); }

  bool updateRecord() { return writePendingOrReport(link_); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void showField();
  void applyReadOnly();

  FieldDataLink link_;
  bool readOnly_ = false;
};

}  // namespace zentio::ui
