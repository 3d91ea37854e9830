#pragma once

// What every data-aware control does the same way: which keys change its text (and so must put the dataset into
// edit state before they act), and writing its pending text with a failure shown through the application's
// exception handler.

class QFocusEvent;
class QKeyEvent;
class QWidget;

namespace zentio::ui {

class FieldDataLink;

// Printable text, Backspace, Delete, Enter in a memo, and the cut, paste, undo and redo shortcuts.
bool isEditingKey(const QKeyEvent& event, bool multiLine = false);

// Writes the control's pending content into its field. A failure (a validation that raises, a text the field
// cannot read) is shown through the application's exception handler and the control keeps its text; false then.
bool writePendingOrReport(FieldDataLink& link);

// A control losing the focus: another window taking it (a message box, a menu) is not leaving the control;
// leaving writes the pending text, and a refused text keeps the user in the control. True when the control left
// and may show its field again.
bool leaveControl(QWidget& control, FieldDataLink& link, const QFocusEvent& event);

}  // namespace zentio::ui
