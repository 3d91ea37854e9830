/*
 * Ties a combo box to a field, with showing_ marking changes made by the code itself and the
 * link's modified flag marking text the user has not stored yet. A choice from the list is written
 * at once by userChose; typing asks for edit state at the key press, then waits for leaveControl,
 * updateRecord or the dataset. showField brings the field's value back but gives way to pending
 * text.
 */
#include "ui/controls/tdbcombobox.h"

#include "ui/services/application.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <exception>

namespace zentio::ui {

TDBComboBox::TDBComboBox(QWidget* parent) : QComboBox(parent) {
  link_.OnDataChange = [this] { showField(); };
  // writePending checks that there is a field before it calls this.
  link_.OnUpdateData = [this] { link_.field()->setText(text()); };
  connect(this, &QComboBox::activated, this, [this](int index) { userChose(index); });
  setStyle(Style::DropDown);
}

void TDBComboBox::setStyle(Style style) {
  style_ = style;
  setEditable(style == Style::DropDown);
  if (QLineEdit* edit = lineEdit()) {
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this] {
      if (showing_) return;
      if (!link_.modified() && !link_.startEditing()) {
        showField();
        return;
      }
      if (OnChange) OnChange(*this);
    });
  }
  showField();
}

void TDBComboBox::setItems(const QStringList& items) {
  showing_ = true;
  clear();
  addItems(items);
  showing_ = false;
  showField();
}

QString TDBComboBox::text() const {
  return isEditable() ? currentText() : (currentIndex() >= 0 ? itemText(currentIndex()) : QString());
}

void TDBComboBox::showField() {
  if (link_.modified()) return;
  showing_ = true;
  db::Field* f = link_.field();
  const QString value = f ? f->text() : QString();
  // With items A and B and a field holding C, the index is -1: list style shows nothing, drop-down
  // style shows C as edit text.
  const int index = findText(value, Qt::MatchExactly);
  setCurrentIndex(f ? index : -1);
  if (isEditable() && currentText() != value) setEditText(value);
  showing_ = false;
}

void TDBComboBox::userChose(int index) {
  if (showing_) return;
  if (!link_.dataSource()) {
    if (OnChange) OnChange(*this);
    return;
  }
  if (readOnly_ || (!link_.modified() && !link_.startEditing())) {
    showField();
    return;
  }
  // Entering edit state showed the field again; the user's choice stands.
  showing_ = true;
  setCurrentIndex(index);
  showing_ = false;
  try {
    // On failure the choice stays pending and on display, and OnChange is not called.
    link_.writePending();
  } catch (const std::exception& error) {
    application().handleException(error);
    return;
  }
  if (OnChange) OnChange(*this);
}

bool TDBComboBox::allowEditKey(QKeyEvent& event) {
  // Once text is pending, startEditing has already succeeded, so later keys pass without asking
  // again.
  if (!isEditingKey(event) || link_.modified() || !link_.dataSource()) return true;
  if (!readOnly_ && link_.startEditing()) return true;
  QApplication::beep();
  event.accept();
  return false;
}

bool TDBComboBox::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the key, hence the negation.
  if (watched == lineEdit() && event->type() == QEvent::KeyPress) return !allowEditKey(static_cast<QKeyEvent&>(*event));
  return QComboBox::eventFilter(watched, event);
}

void TDBComboBox::keyPressEvent(QKeyEvent* event) {
  const bool changesChoice = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down ||
                             event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown ||
                             event->key() == Qt::Key_Home || event->key() == Qt::Key_End;
  // canModify asks without entering edit state; userChose does that once a choice is made.
  if (changesChoice && link_.dataSource() && (readOnly_ || (!link_.modified() && !link_.canModify()))) {
    event->accept();
    return;
  }
  QComboBox::keyPressEvent(event);
}

void TDBComboBox::showPopup() {
  if (readOnly_) return;
  QComboBox::showPopup();
}

void TDBComboBox::wheelEvent(QWheelEvent* event) {
  if (readOnly_) return;
  QComboBox::wheelEvent(event);
}

void TDBComboBox::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  // A successful write has cleared the modified flag, so showField can replace the typed text with
  // the field's own form of it.
  if (leaveControl(*this, link_, *event)) showField();
}

}  // namespace zentio::ui
