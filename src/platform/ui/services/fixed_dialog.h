#pragma once

// A small dialog keeps the size of what it shows: it cannot be stretched or maximised, and its title bar has only
// the close button (the window manager offers no maximise button for it).

class QDialog;

namespace zentio::ui {

void makeFixedDialog(QDialog& dialog);

}  // namespace zentio::ui
