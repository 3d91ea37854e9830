#pragma once

// A framed group of radio buttons bound to a field: item i stands for values[i] (for the item's text when there
// are fewer values), laid out in `columns` columns filled top to bottom. Choosing an item puts the dataset into
// edit state through the data source and writes the item's value at once, so that the form's change handler
// sees the new value.

#include "ui/controls/field_data_link.h"
#include "ui/services/suite_colors.h"

#include <QGroupBox>
#include <QStringList>

#include <functional>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace zentio::ui {

class TDBRadioGroup : public QGroupBox {
 public:
  explicit TDBRadioGroup(QWidget* parent = nullptr);

  db::DataSource* dataSource() const { return link_.dataSource(); }
  void setDataSource(db::DataSource* source) { link_.setDataSource(source); }
  const QString& dataField() const { return link_.fieldName(); }
  void setDataField(const QString& name) { link_.setFieldName(name); }
  db::Field* field() const { return link_.field(); }

  const QStringList& items() const { return items_; }
  void setItems(const QStringList& items);
  const QStringList& values() const { return values_; }
  void setValues(const QStringList& values);
  int columns() const { return columns_; }
  void setColumns(int columns);
  // -1 when no item stands for the field's value.
  int itemIndex() const { return itemIndex_; }
  // The value the chosen item stands for; empty when none is chosen.
  QString value() const;
  // The radio button of an item, named after the group and the item ("DBRgrTipRegi_0").
  QRadioButton* button(int index) const;

  bool isReadOnly() const { return readOnly_; }
  void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
  ColorCode color() const { return controlColor(*this); }
  void setColor(ColorCode code) { setControlColor(*this, code); }

  // After the chosen item changed, by the user or because the field's value changed.
  std::function<void(TDBRadioGroup&)> OnChange;
  // After the user chose an item.
  std::function<void(TDBRadioGroup&)> OnClick;

 private:
  void rebuild();
  void showField();
  void select(int index);
  void userChose(int index);
  QString valueOf(int index) const;

  FieldDataLink link_;
  QStringList items_;
  QStringList values_;
  int columns_ = 1;
  int itemIndex_ = -1;
  bool readOnly_ = false;
  QButtonGroup* group_;
  QGridLayout* layout_;
  std::vector<QRadioButton*> buttons_;
};

}  // namespace zentio::ui
