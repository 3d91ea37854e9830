#pragma once

// A combo box bound to a field. In list style the field holds the chosen item's text and a choice is written at
// once; in drop-down style the user may also type, which edits as TDBEdit does (the text reaches the field on
// leaving the control or before post). A value that is no item shows as no choice in list style.

#include "ui/controls/data_control_support.h"
#include "ui/controls/field_data_link.h"
#include "ui/services/suite_colors.h"

#include <QComboBox>

#include <functional>

namespace zentio::ui {

class TDBComboBox : public QComboBox {
 public:
  enum class Style { DropDown, DropDownList };

  explicit TDBComboBox(QWidget* parent = nullptr);

  db::DataSource* dataSource() const { return link_.dataSource(); }
  void setDataSource(db::DataSource* source) { link_.setDataSource(source); }
  const QString& dataField() const { return link_.fieldName(); }
  void setDataField(const QString& name) { link_.setFieldName(name); }
  db::Field* field() const { return link_.field(); }

  Style style() const { return style_; }
  void setStyle(Style style);
  void setItems(const QStringList& items);
  // The text the control holds: the edit text in drop-down style, the chosen item in list style.
  QString text() const;

  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  ColorCode color() const { return controlColor(*this); }
  void setColor(ColorCode code) { setControlColor(*this, code); }

  bool updateRecord() { return writePendingOrReport(link_); }

  // After the user chose an item or changed the text.
  std::function<void(TDBComboBox&)> OnChange;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void showPopup() override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void showField();
  void userChose(int index);
  bool allowEditKey(QKeyEvent& event);

  FieldDataLink link_;
  Style style_ = Style::DropDown;
  bool readOnly_ = false;
  bool showing_ = false;
};

}  // namespace zentio::ui
