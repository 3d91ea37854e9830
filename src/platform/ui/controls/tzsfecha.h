#pragma once

// TZsFecha: the flat 28 x 28 date button. A press opens the calendar dialog on the bound field's text (or on
// the last date chosen when unbound), keeps the answer in Fecha, writes it into the bound field when the data
// source lets it, and then fires the owner's OnClick, which can read Fecha.

#include "db/data_source.h"

#include <QString>
#include <QToolButton>

#include <functional>

namespace zentio::ui {

class TZsFecha : public QToolButton {
 public:
  explicit TZsFecha(QWidget* parent = nullptr);

  const QString& fecha() const { return fecha_; }
  void setFecha(const QString& fecha) { fecha_ = fecha; }
  // The binding; the data source forgets the button when it is freed, and the button it.
  db::DataSource* dataSource() const { return link_.dataSource(); }
  void setDataSource(db::DataSource* source) { link_.setDataSource(source); }
  const QString& datField() const { return datField_; }
  void setDatField(const QString& name) { datField_ = name; }
  // The bound field while the dataset is open; nullptr otherwise.
  db::Field* field() const;

  // The owner's click handler, run after the date has been handled.
  std::function<void(TZsFecha&)> OnClick;

  // The user's press; raises what the dialog or the bound field raise. A press of the button itself hands
  // such errors to the application's error handler.
  void Click();

 private:
  // The text the calendar starts from.
  QString startingText() const;
  void storeInField(const QString& date);

  QString fecha_;
  QString datField_;
  db::DataLink link_;
};

}  // namespace zentio::ui
