/*
 * Stands in for the user: a test queues answers, and each dialog call records its request, takes
 * the oldest answer and converts it to the call's return type. Recording and taking happen
 * together in one step, before the answer's kind is checked, so an answer of the wrong kind is
 * used up as well. Error texts are built from the last recorded request. A modal form is shown and
 * handed to the queued script instead of running an event loop. The scoped helper swaps this
 * service in for the global one and restores the earlier one when it ends.
 */
#include "ui/services/scripted_dialogs.h"

#include "ui/services/application.h"

#include <QDialog>

#include <algorithm>
#include <stdexcept>

namespace zentio::ui {

namespace {

// A message with text "¿Guardar?" and caption "Ventas" reads: message "¿Guardar?" (caption
// "Ventas"). File requests leave text empty and use their caption as the subject, which the last
// test then keeps from appearing twice.
std::string describe(const DialogRequest& request) {
  QString text = requestKindName(request.kind);
  const QString subject = request.kind == RequestKind::OpenFiles || request.kind == RequestKind::SaveFile
                              ? request.file.caption
                              : request.text;
  if (!subject.isEmpty()) text += QStringLiteral(" \"%1\"").arg(subject);
  if (!request.caption.isEmpty() && request.caption != subject) {
    text += QStringLiteral(" (caption \"%1\")").arg(request.caption);
  }
  return text.toStdString();
}

const char* answerName(std::size_t index) {
  // The names follow the order of the alternatives in Answer, since the index comes from the
  // variant: 0 is Cancel, 3 is Path, 7 is ModalScript. A change to the variant needs the same
  // change here.
  static const char* const names[] = {"cancel", "button", "file list",     "path",
                                      "colour", "text",   "accepted flag", "modal script"};
  return index < std::size(names) ? names[index] : "answer";
}

}  // namespace

QString requestKindName(RequestKind kind) {
  switch (kind) {
    case RequestKind::Message: return QStringLiteral("message");
    case RequestKind::OpenFiles: return QStringLiteral("open file dialog");
    case RequestKind::SaveFile: return QStringLiteral("save file dialog");
    case RequestKind::SelectDirectory: return QStringLiteral("folder dialog");
    case RequestKind::SelectColor: return QStringLiteral("colour dialog");
    case RequestKind::PrinterSetup: return QStringLiteral("printer set-up dialog");
    case RequestKind::PageSetup: return QStringLiteral("page set-up dialog");
    case RequestKind::InputBox: return QStringLiteral("input box");
    case RequestKind::ShowModal: return QStringLiteral("modal form");
  }
  return QStringLiteral("dialog");
}

// The answer methods append to one queue and return the object, so a test can chain them in the
// order the dialogs will open.
ScriptedDialogs& ScriptedDialogs::answerButton(Button button) {
  answers_.emplace_back(button);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::answerFiles(const QStringList& files) {
  answers_.emplace_back(files);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::answerPath(const QString& path) {
  // Path and Text both hold a QString; their separate types keep a path from passing as the answer
  // to an input box.
  answers_.emplace_back(Path{path});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::answerColor(const QColor& color) {
  answers_.emplace_back(color);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::answerText(const QString& text) {
  answers_.emplace_back(Text{text});
  return *this;
}

ScriptedDialogs& ScriptedDialogs::answerAccepted(bool accepted) {
  answers_.emplace_back(accepted);
  return *this;
}

ScriptedDialogs& ScriptedDialogs::answerModal(ModalScript script) {
  answers_.emplace_back(std::move(script));
  return *this;
}

ScriptedDialogs& ScriptedDialogs::answerCancel() {
  answers_.emplace_back(Cancel{});
  return *this;
}

// Drops the answers not yet used as well as the record of what was asked.
void ScriptedDialogs::clear() {
  answers_.clear();
  requests_.clear();
}

ScriptedDialogs::Answer ScriptedDialogs::take(DialogRequest request) {
  // Recorded before the queue is checked, so a request without an answer is still in the record
  // and can be named in the error.
  requests_.push_back(std::move(request));
  if (answers_.empty()) {
    throw std::logic_error("ScriptedDialogs: no answer queued for " + describe(requests_.back()));
  }
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

// Needs a recorded request, so it is called after take. It does not return, which lets callers
// dereference their pointer right after the null check.
void ScriptedDialogs::wrongAnswer(const char* expected, const Answer& given) const {
  throw std::logic_error("ScriptedDialogs: " + describe(requests_.back()) + " needs a " + expected +
                         " or cancel as its answer, not a " + answerName(given.index()));
}

Button ScriptedDialogs::message(const MessageRequest& request) {
  DialogRequest asked;
  asked.kind = RequestKind::Message;
  asked.text = request.text;
  asked.caption = messageCaption(request.caption);
  asked.icon = request.icon;
  // Records the Ok button that an empty list stands for, as the real box would show it. The
  // default button is kept as requested, even when it is None.
  asked.buttons = request.buttons.empty() ? std::vector<Button>{Button::Ok} : request.buttons;
  asked.defaultButton = request.defaultButton;
  // Copied because asked is moved into take on the next line, while the checks below still need
  // the list.
  const auto buttons = asked.buttons;
  const Answer answer = take(std::move(asked));
  // Cancel follows the same escapeButton rule as the real message box.
  if (std::holds_alternative<Cancel>(answer)) return escapeButton(buttons);
  const auto* button = std::get_if<Button>(&answer);
  if (button == nullptr) wrongAnswer("button", answer);
  // A button the box does not show could not be pressed by a user, so queuing Yes for a box with
  // Ok alone throws.
  if (std::find(buttons.begin(), buttons.end(), *button) == buttons.end()) {
    throw std::logic_error("ScriptedDialogs: " + describe(requests_.back()) + " has no button numbered " +
                           std::to_string(static_cast<int>(*button)));
  }
  return *button;
}

std::optional<QStringList> ScriptedDialogs::openFiles(const FileRequest& request) {
  DialogRequest asked;
  asked.kind = RequestKind::OpenFiles;
  asked.caption = request.caption;
  asked.file = request;
  const Answer answer = take(std::move(asked));
  if (std::holds_alternative<Cancel>(answer)) return std::nullopt;
  const auto* files = std::get_if<QStringList>(&answer);
  if (files == nullptr) wrongAnswer("file list", answer);
  // A single-file request accepts a list of exactly one; both an empty list and two files throw.
  if (!request.multiple && files->size() != 1) {
    throw std::logic_error("ScriptedDialogs: " + describe(requests_.back()) + " chooses one file, not " +
                           std::to_string(files->size()));
  }
  return *files;
}

std::optional<QString> ScriptedDialogs::saveFile(const FileRequest& request) {
  DialogRequest asked;
  asked.kind = RequestKind::SaveFile;
  asked.caption = request.caption;
  asked.file = request;
  const Answer answer = take(std::move(asked));
  if (std::holds_alternative<Cancel>(answer)) return std::nullopt;
  const auto* path = std::get_if<Path>(&answer);
  if (path == nullptr) wrongAnswer("path", answer);
  return path->value;
}

std::optional<QString> ScriptedDialogs::selectDirectory(const QString& caption, const QString& start) {
  DialogRequest asked;
  asked.kind = RequestKind::SelectDirectory;
  asked.caption = caption;
  // The caption is stored in the file request too, next to the start folder, so both can be read
  // from there.
  asked.file.caption = caption;
  asked.file.directory = start;
  const Answer answer = take(std::move(asked));
  if (std::holds_alternative<Cancel>(answer)) return std::nullopt;
  const auto* path = std::get_if<Path>(&answer);
  if (path == nullptr) wrongAnswer("path", answer);
  return path->value;
}

std::optional<QColor> ScriptedDialogs::selectColor(const QColor& initial) {
  DialogRequest asked;
  asked.kind = RequestKind::SelectColor;
  // The initial colour is only recorded; the returned colour comes from the queued answer.
  asked.color = initial;
  const Answer answer = take(std::move(asked));
  if (std::holds_alternative<Cancel>(answer)) return std::nullopt;
  const auto* color = std::get_if<QColor>(&answer);
  if (color == nullptr) wrongAnswer("colour", answer);
  return *color;
}

// The printer is left untouched. A queued cancel and a queued false both give false.
bool ScriptedDialogs::printerSetup(QPrinter& /*printer*/) {
  DialogRequest asked;
  asked.kind = RequestKind::PrinterSetup;
  const Answer answer = take(std::move(asked));
  if (std::holds_alternative<Cancel>(answer)) return false;
  const auto* accepted = std::get_if<bool>(&answer);
  if (accepted == nullptr) wrongAnswer("accepted flag", answer);
  return *accepted;
}

bool ScriptedDialogs::pageSetup(QPrinter& /*printer*/) {
  DialogRequest asked;
  asked.kind = RequestKind::PageSetup;
  const Answer answer = take(std::move(asked));
  if (std::holds_alternative<Cancel>(answer)) return false;
  const auto* accepted = std::get_if<bool>(&answer);
  if (accepted == nullptr) wrongAnswer("accepted flag", answer);
  return *accepted;
}

std::optional<QString> ScriptedDialogs::inputBox(const QString& caption, const QString& prompt, const QString& value) {
  DialogRequest asked;
  asked.kind = RequestKind::InputBox;
  asked.text = prompt;
  asked.caption = caption;
  // The initial value is recorded but not returned by itself: a test that wants it accepted queues
  // that same text.
  asked.value = value;
  const Answer answer = take(std::move(asked));
  if (std::holds_alternative<Cancel>(answer)) return std::nullopt;
  const auto* text = std::get_if<Text>(&answer);
  if (text == nullptr) wrongAnswer("text", answer);
  return text->value;
}

int ScriptedDialogs::showModal(QDialog& dialog) {
  DialogRequest asked;
  asked.kind = RequestKind::ShowModal;
  asked.text = dialog.objectName();
  asked.caption = dialog.windowTitle();
  // Taken before the modal scope opens, so a missing answer throws without any modal notification.
  Answer answer = take(std::move(asked));
  // The form sees what it sees under a real modal loop: the application's modal notifications around it and a
  // show, so its own show-time set-up runs before the script fills it.
  ModalScope modal;
  dialog.setEnabled(true);
  if (std::holds_alternative<Cancel>(answer)) {
    // Closing a modal form without choosing gives the Cancel modal result.
    dialog.done(static_cast<int>(Button::Cancel));
    return dialog.result();
  }
  auto* script = std::get_if<ModalScript>(&answer);
  if (script == nullptr) wrongAnswer("modal script", answer);
  // Clears the result of an earlier showing, so what is returned below comes from this run of the
  // script.
  dialog.setResult(0);
  dialog.show();
  (*script)(dialog);
  // Closing through accept, reject or done hides the form, so a visible one was not closed. It is
  // hidden before the throw so that it does not stay on screen.
  if (dialog.isVisible()) {
    dialog.hide();
    throw std::logic_error("ScriptedDialogs: the script left " + describe(requests_.back()) +
                           " open; press a button that closes it");
  }
  return dialog.result();
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
  auto scripted = std::make_unique<ScriptedDialogs>();
  // The plain pointer is taken before ownership moves to setDialogs; it serves the access
  // operators while the service is installed.
  dialogs_ = scripted.get();
  previous_ = setDialogs(std::move(scripted));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() {
  // Nested scopes must end in the reverse order of their creation, so that each puts back the
  // service it found.
  setDialogs(std::move(previous_));
}

}  // namespace zentio::ui
