#pragma once

// A check box bound to a field. The field holds ValueChecked when ticked and ValueUnchecked when not (several
// accepted texts may be given separated by ";", the first is the one written); a Boolean field holds true and
// false. Ticking puts the dataset into edit state through the data source and writes at once.

#include "ui/controls/field_data_link.h"
#include "ui/services/suite_colors.h"

#include <QCheckBox>

#include <functional>

namespace zentio::ui {

class TDBCheckBox : public QCheckBox {
 public:
  explicit TDBCheckBox(QWidget* parent = nullptr);

  db::DataSource* dataSource() const { return link_.dataSource(); }
  void setDataSource(db::DataSource* source) { link_.setDataSource(source); }
  const QString& dataField() const { return link_.fieldName(); }
  void setDataField(const QString& name) { link_.setFieldName(name); }
  db::Field* field() const { return link_.field(); }

  const QString& valueChecked() const { return valueChecked_; }
  void setValueChecked(const QString& value);
  const QString& valueUnchecked() const { return valueUnchecked_; }
  void setValueUnchecked(const QString& value);

  // A read-only box shows the field and ignores clicks and the space bar.
  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  ColorCode color() const { return controlColor(*this); }
  void setColor(ColorCode code) { setControlColor(*this, code); }

  // After the user changed the tick and the field took it.
  std::function<void(TDBCheckBox&)> OnClick;

 protected:
  void nextCheckState() override;

 private:
  void showField();
  static bool matches(const QString& list, const QString& text);

  FieldDataLink link_;
  QString valueChecked_ = QStringLiteral("True");
  QString valueUnchecked_ = QStringLiteral("False");
  bool readOnly_ = false;
};

}  // namespace zentio::ui
