#pragma once

// The dialogs service on real Qt dialogs: message boxes, file, folder, colour, printer and input dialogs, and the
// system's own modal forms, each wrapped in the application's modal begin/end notifications.

#include "dialogs/dialogs.h"

#include <QColor>

#include <QMessageBox>

#include <memory>

namespace zentio::ui {

class QtDialogs : public Dialogs {
 public:
  Button message(const MessageRequest& request) override;
  std::optional<QStringList> openFiles(const FileRequest& request) override;
  std::optional<QString> saveFile(const FileRequest& request) override;
  std::optional<QString> selectDirectory(const QString& caption, const QString& start) override;
  std::optional<QColor> selectColor(const QColor& initial) override;
  bool printerSetup(QPrinter& printer) override;
  bool pageSetup(QPrinter& printer) override;
  std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) override;
  int showModal(QDialog& dialog) override;
};

// The box for a request: its buttons in the order asked (named "OK", "Cancel", "Yes"... as the suite names them),
// the default button, Esc on Cancel or No, the icon and the caption (the application's title when empty).
std::unique_ptr<QMessageBox> buildMessageBox(const MessageRequest& request, QWidget* parent = nullptr);
// The button a closed box answers: the one pressed, or the Esc button when closed otherwise.
Button answerOf(const QMessageBox& box);
// The caption the system shows on a button.
QString buttonCaption(Button button);
// The suite's filter "Text|*.txt;*.csv|All|*.*" as Qt name filters ("Text (*.txt *.csv)", "All (*)"); a
// description without patterns at the end is dropped.
QStringList qtNameFilters(const QString& suiteFilter);

}  // namespace zentio::ui
