#pragma once

// Keyboard order on a form: Tab follows the screen as its layout places the controls (row by row, left to right
// within a row), and skips the controls the user cannot change (disabled, or read-only like the data taken from
// the employee's records).

class QWidget;

namespace zentio::ui {

// The control takes no typing: disabled, or a read-only edit, memo, check box, combo box or radio group.
bool isLockedControl(const QWidget& control);

// Gives the controls inside the container the tab order of their places in its layout: grid cells by row and
// column, box layouts in their order, nested layouts inside the cell they fill.
void orderTabsByLayout(QWidget& container);

// Moves the focus of the window to the next (or previous) control in tab order that is not locked; answers
// whether it found one.
bool focusNextUnlocked(QWidget& window, bool forward);

}  // namespace zentio::ui
