/*
 * Decides from a key press whether text is about to change, and turns an exception from writing a
 * field into a plain false. leaveControl builds on the latter, so a caller refreshes its display
 * on true alone.
 */
#include "ui/controls/data_control_support.h"

#include "ui/controls/field_data_link.h"
#include "ui/services/application.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include <exception>

namespace zentio::ui {

bool isEditingKey(const QKeyEvent& event, bool multiLine) {
  // Tested before the modifier check below, which would otherwise turn down Ctrl+V.
  if (event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut) || event.matches(QKeySequence::Undo) ||
      event.matches(QKeySequence::Redo) || event.matches(QKeySequence::DeleteEndOfWord) ||
      event.matches(QKeySequence::DeleteStartOfWord))
    return true;
  switch (event.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete: return true;
    case Qt::Key_Return:
    case Qt::Key_Enter: return multiLine;
    default: break;
  }
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event.text();
  return !text.isEmpty() && text.at(0).isPrint();
}

bool writePendingOrReport(FieldDataLink& link) {
  try {
    link.writePending();
    return true;
  } catch (const std::exception& error) {
    application().handleException(error);
    return false;
  }
}

bool leaveControl(QWidget& control, FieldDataLink& link, const QFocusEvent& event) {
  // False here means the pending text stays unwritten and the caller leaves its display alone.
  if (event.reason() == Qt::ActiveWindowFocusReason || event.reason() == Qt::PopupFocusReason) return false;
  if (!writePendingOrReport(link)) {
    control.setFocus(Qt::OtherFocusReason);
    return false;
  }
  return true;
}

}  // namespace zentio::ui
