#include "ui/controls/tdbedit.h"

#include "ui/controls/data_control_support.h"

#include <QApplication>
#include <QKeyEvent>

namespace zentio::ui {

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
  link_.OnDataChange = [this] { showField(); };
  link_.OnActiveChange = [this] { applyReadOnly(); };
  link_.OnEditingChange = [this] { applyReadOnly(); };
  link_.OnUpdateData = [this] { link_.field()->setText(text()); };
  // Input that bypasses the keys (drops, input methods) still marks the text as pending.
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!showing_ && !link_.modified() && !link_.startEditing()) showField();
  });
  applyReadOnly();
}

void TDBEdit::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  applyReadOnly();
}

void TDBEdit::applyReadOnly() {
  // Without a field the edit is a plain one; with a field it follows whether the field can change.
  const bool bound = link_.dataSource() != nullptr;
  QLineEdit::setReadOnly(readOnly_ || (bound && !link_.canModify()));
}

void TDBEdit::showField() {
  if (link_.modified()) return;
  showing_ = true;
  db::Field* f = link_.field();
  if (!f) {
    clear();
  } else {
    if (f->isText() && f->size() > 0) setMaxLength(f->size());
    // The edit text while the user works in the control, the display text otherwise.
    const QString wanted = hasFocus() && link_.editing() ? f->text() : f->displayText();
    // Unchanged text is left alone so that the cursor stays where the user is typing.
    if (wanted != text()) setText(wanted);
  }
  showing_ = false;
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && link_.modified()) {
    link_.reset();
    showField();
    selectAll();
    event->accept();
    return;
  }
  if (isEditingKey(*event) && !readOnly_ && !link_.modified()) {
    if (!link_.startEditing()) {
      QApplication::beep();
      event->accept();
      return;
    }
    // Entering edit state may have shown the field again; the key acts on the edit text.
  }
  QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (link_.editing() && !link_.modified()) showField();
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  if (leaveControl(*this, link_, *event)) showField();
}

}  // namespace zentio::ui
