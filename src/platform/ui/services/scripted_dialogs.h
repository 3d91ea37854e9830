#pragma once

// The dialogs service for tests: every request takes the next queued answer and is recorded, so a test states
// what the user answers and then asserts exactly what the system asked. A request the test did not expect (no
// answer queued, or an answer of another kind) throws std::logic_error naming the request.

#include "dialogs/dialogs.h"

#include <QColor>

#include <deque>
#include <functional>
#include <variant>

namespace zentio::ui {

enum class RequestKind {
  Message,
  OpenFiles,
  SaveFile,
  SelectDirectory,
  SelectColor,
  PrinterSetup,
  PageSetup,
  InputBox,
  ShowModal
};

QString requestKindName(RequestKind kind);

// What the system asked, as the user would have seen it.
struct DialogRequest {
  RequestKind kind = RequestKind::Message;
  // Message text, input prompt, or the objectName of a modal form.
  QString text;
  // As shown: a message with no caption records the application's title.
  QString caption;
  MessageIcon icon = MessageIcon::None;
  std::vector<Button> buttons;
  Button defaultButton = Button::None;
  // File requests; the directory request keeps its start folder in file.directory.
  FileRequest file;
  // Input box default text.
  QString value;
  QColor color;
};

// A test's part in a modal form: fill the controls (by objectName) and press a button that closes the form.
using ModalScript = std::function<void(QDialog& dialog)>;

class ScriptedDialogs : public Dialogs {
 public:
  // Answers, consumed in the order queued.
  ScriptedDialogs& answerButton(Button button);
  ScriptedDialogs& answerFiles(const QStringList& files);
  // The chosen path of a save or folder dialog.
  ScriptedDialogs& answerPath(const QString& path);
  ScriptedDialogs& answerColor(const QColor& color);
  ScriptedDialogs& answerText(const QString& text);
  // Printer and page set-up: accepted or not.
  ScriptedDialogs& answerAccepted(bool accepted);
  ScriptedDialogs& answerModal(ModalScript script);
  // The user cancels: Esc on a message box, nothing chosen in a dialog, a modal form closed with Cancel.
  ScriptedDialogs& answerCancel();

  const std::vector<DialogRequest>& requests() const { return requests_; }
  std::size_t pendingAnswers() const { return answers_.size(); }
  void clear();

  Button message(const MessageRequest& request) override;
  std::optional<QStringList> openFiles(const FileRequest& request) override;
  std::optional<QString> saveFile(const FileRequest& request) override;
  std::optional<QString> selectDirectory(const QString& caption, const QString& start) override;
  std::optional<QColor> selectColor(const QColor& initial) override;
  bool printerSetup(QPrinter& printer) override;
  bool pageSetup(QPrinter& printer) override;
  std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) override;
  // Shows the form without a modal loop, runs the queued script on it and answers the form's result. A script
  // that leaves the form open is a test fault and throws.
  int showModal(QDialog& dialog) override;

 private:
  struct Cancel {};
  struct Path {
    QString value;
  };
  struct Text {
    QString value;
  };
  using Answer = std::variant<Cancel, Button, QStringList, Path, QColor, Text, bool, ModalScript>;

  // Records the request and takes the next answer; throws when there is none.
  Answer take(DialogRequest request);
  [[noreturn]] void wrongAnswer(const char* expected, const Answer& given) const;

  std::deque<Answer> answers_;
  std::vector<DialogRequest> requests_;
};

// Installs a ScriptedDialogs for a scope and puts the previous service back at its end.
class ScopedScriptedDialogs {
 public:
  ScopedScriptedDialogs();
  ~ScopedScriptedDialogs();
  ScopedScriptedDialogs(const ScopedScriptedDialogs&) = delete;
  ScopedScriptedDialogs& operator=(const ScopedScriptedDialogs&) = delete;

  ScriptedDialogs& operator*() const { return *dialogs_; }
  ScriptedDialogs* operator->() const { return dialogs_; }

 private:
  ScriptedDialogs* dialogs_;
  std::unique_ptr<Dialogs> previous_;
};

}  // namespace zentio::ui
