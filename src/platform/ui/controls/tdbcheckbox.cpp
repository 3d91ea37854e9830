/*
 * Shows the field as a tick and writes a click straight back to it. A click passes the read-only
 * test, asks the link for edit state, stores the value and then reads the field again, so the tick
 * follows what the field really took. Without a data source it acts as an ordinary check box.
 */
#include "ui/controls/tdbcheckbox.h"

#include "ui/services/application.h"

#include <algorithm>
#include <exception>

namespace zentio::ui {

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent) {
  link_.OnDataChange = [this] { showField(); };
}

void TDBCheckBox::setValueChecked(const QString& value) {
  valueChecked_ = value;
  showField();
}

void TDBCheckBox::setValueUnchecked(const QString& value) {
  valueUnchecked_ = value;
  showField();
}

bool TDBCheckBox::matches(const QString& list, const QString& text) {
  const QStringList accepted = list.split(QLatin1Char(';'));
  return std::any_of(accepted.begin(), accepted.end(),
                     [&](const QString& a) { return a.compare(text, Qt::CaseInsensitive) == 0; });
}

void TDBCheckBox::showField() {
  db::Field* f = link_.field();
  bool ticked = false;
  if (f && !f->isNull()) {
    if (f->dataType() == db::FieldType::Boolean)
      ticked = f->asBoolean();
    else
      ticked = matches(valueChecked_, f->text());
  }
  setChecked(ticked);
}

void TDBCheckBox::nextCheckState() {
  if (readOnly_) return;
  if (!link_.dataSource()) {
    QCheckBox::nextCheckState();
    if (OnClick) OnClick(*this);
    return;
  }
  if (!link_.startEditing()) {
    showField();
    return;
  }
  // Read after startEditing, which may have refreshed the tick from the field.
  const bool ticked = !isChecked();
  try {
    db::Field* f = link_.field();
    // In the text case a list "S;Y" writes "S", while either text, in upper or lower case, shows
    // as ticked.
    if (f->dataType() == db::FieldType::Boolean)
      f->setAsBoolean(ticked);
    else
      f->setText((ticked ? valueChecked_ : valueUnchecked_).section(QLatin1Char(';'), 0, 0));
    link_.reset();
  } catch (const std::exception& error) {
    // The refused value is dropped, not left pending, and the tick goes back before the error is
    // reported.
    link_.reset();
    showField();
    application().handleException(error);
    return;
  }
  showField();
  if (OnClick) OnClick(*this);
}

}  // namespace zentio::ui
