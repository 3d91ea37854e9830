/*
 * Keeps a multi-line text and its field in step through the link. Field changes come in through
 * showField, while typed text stays pending in the control until the link asks for it through
 * OnUpdateData. A typing key or a paste must first bring the dataset into edit state; once text is
 * pending, that step is skipped.
 */
#include "ui/controls/tdbmemo.h"

#include <QApplication>
#include <QKeyEvent>

namespace zentio::ui {

TDBMemo::TDBMemo(QWidget* parent) : QPlainTextEdit(parent) {
  link_.OnDataChange = [this] { showField(); };
  link_.OnActiveChange = [this] { applyReadOnly(); };
  link_.OnEditingChange = [this] { applyReadOnly(); };
  link_.OnUpdateData = [this] { link_.field()->setText(toPlainText()); };
  applyReadOnly();
}

void TDBMemo::setReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  applyReadOnly();
}

void TDBMemo::applyReadOnly() {
  const bool bound = link_.dataSource() != nullptr;
  QPlainTextEdit::setReadOnly(readOnly_ || (bound && !link_.canModify()));
}

void TDBMemo::showField() {
  // Pending text wins over the field, so Escape has to reset the link before it calls showField,
  // or the typed text would stay.
  if (link_.modified()) return;
  db::Field* f = link_.field();
  // Memos show their text, not the "(MEMO)" placeholder a grid shows.
  const QString wanted = f ? f->asString() : QString();
  // Unchanged text is left alone so that the cursor stays where the user is typing.
  if (wanted != toPlainText()) setPlainText(wanted);
}

void TDBMemo::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && link_.modified()) {
    link_.reset();
    showField();
    event->accept();
    return;
  }
  if (isEditingKey(*event, true) && !readOnly_ && !link_.modified() && !link_.startEditing()) {
    QApplication::beep();
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TDBMemo::insertFromMimeData(const QMimeData* source) {
  if (!link_.modified() && !link_.startEditing()) return;
  QPlainTextEdit::insertFromMimeData(source);
}

void TDBMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  if (leaveControl(*this, link_, *event)) showField();
}

}  // namespace zentio::ui
