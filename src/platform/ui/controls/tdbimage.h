#pragma once

// A picture bound to a blob or graphic field: the stored bytes in any format Qt reads (JPEG, PNG, BMP, GIF...),
// shown centred at their size, or scaled to the control keeping their proportions when Stretch is on. Bytes
// that are no picture show nothing.

#include "ui/controls/field_data_link.h"
#include "ui/services/suite_colors.h"

#include <QFrame>
#include <QImage>

namespace zentio::ui {

class TDBImage : public QFrame {
 public:
  explicit TDBImage(QWidget* parent = nullptr);

  db::DataSource* dataSource() const { return link_.dataSource(); }
  void setDataSource(db::DataSource* source) { link_.setDataSource(source); }
  const QString& dataField() const { return link_.fieldName(); }
  void setDataField(const QString& name) { link_.setFieldName(name); }
  db::Field* field() const { return link_.field(); }

  bool stretch() const { return stretch_; }
  void setStretch(bool stretch);
  bool center() const { return center_; }
  void setCenter(bool center);
  // The picture shown; null when the field is empty or holds no picture.
  const QImage& picture() const { return picture_; }
  ColorCode color() const { return controlColor(*this); }
  void setColor(ColorCode code) { setControlColor(*this, code); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showField();

  FieldDataLink link_;
  QImage picture_;
  bool stretch_ = false;
  bool center_ = true;
};

}  // namespace zentio::ui
