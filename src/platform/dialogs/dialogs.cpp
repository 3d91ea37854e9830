/*
 * Holds the dialog service in force, the factory that can make one and the application title in
 * function-local statics, and builds the message shortcuts on the virtual calls of Dialogs. A
 * shortcut fills a MessageRequest, settles its caption and hands it to message(). dialogs()
 * creates the service on demand, so a service or a factory has to be set before the first request.
 */
#include "dialogs/dialogs.h"

#include "util/exceptions.h"

#include <algorithm>
#include <utility>

namespace zentio::ui {

namespace {

// The service lives until the module is unloaded; the default one is only built when something asks for a
// dialog, so code that never shows one (the server's tools, plain tests) needs no widgets.
std::unique_ptr<Dialogs>& service() {
  static std::unique_ptr<Dialogs> current;
  return current;
}

std::function<std::unique_ptr<Dialogs>()>& defaultFactory() {
  static std::function<std::unique_ptr<Dialogs>()> factory;
  return factory;
}

QString& title() {
  static QString current;
  return current;
}

bool contains(const std::vector<Button>& buttons, Button button) {
  return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

}  // namespace

// Yes, No and Cancel together give Cancel, while Ok with Help gives None.
Button escapeButton(const std::vector<Button>& buttons) {
  if (contains(buttons, Button::Cancel)) return Button::Cancel;
  if (contains(buttons, Button::No)) return Button::No;
  if (buttons.size() == 1) return buttons.front();
  return Button::None;
}

QString messageCaption(const QString& caption) {
  return caption.isEmpty() ? title() : caption;
}

QString applicationTitle() {
  return title();
}

void setApplicationTitle(const QString& text) {
  title() = text;
}

void Dialogs::information(const QString& text, const QString& caption) {
  message({text, messageCaption(caption), MessageIcon::Information, {Button::Ok}});
}

void Dialogs::warning(const QString& text, const QString& caption) {
  message({text, messageCaption(caption), MessageIcon::Warning, {Button::Ok}});
}

void Dialogs::error(const QString& text, const QString& caption) {
  message({text, messageCaption(caption), MessageIcon::Error, {Button::Ok}});
}

bool Dialogs::confirm(const QString& text, const QString& caption) {
  // The request leaves its default button at None, which stands for the first one, here Yes. Any
  // answer but Yes counts as a refusal.
  return message({text, messageCaption(caption), MessageIcon::Question, {Button::Yes, Button::No}}) == Button::Yes;
}

std::optional<QString> Dialogs::openFile(const FileRequest& request) {
  FileRequest single = request;
  single.multiple = false;
  const auto files = openFiles(single);
  // An empty list counts as cancelled, so front() always has an element to return.
  if (!files || files->isEmpty()) return std::nullopt;
  return files->front();
}

Dialogs& dialogs() {
  auto& current = service();
  // The factory is kept after use: once setDialogs(nullptr) has removed the service, the next call
  // builds a new one.
  if (!current && defaultFactory()) current = defaultFactory()();
  if (!current) throw Exception(QStringLiteral("No hay servicio de diálogos para mostrar mensajes"));
  return *current;
}

std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> replacement) {
  auto& current = service();
  // After the swap the parameter holds the previous service, or null if there was none, and the
  // caller owns it. A reference obtained earlier from dialogs() lives only as long as the caller
  // keeps that object.
  std::swap(current, replacement);
  return replacement;
}

void setDefaultDialogs(std::function<std::unique_ptr<Dialogs>()> factory) {
  defaultFactory() = std::move(factory);
}

}  // namespace zentio::ui
