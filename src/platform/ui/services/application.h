#pragma once

// The application object of the module: the current company number (Tag), the title used as the caption of
// messages, the main form, the one exception handler and hint handler, modal begin/end notifications and the
// hourglass. One per process.

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

class QWidget;

namespace zentio::ui {

class Application {
 public:
  static Application& instance();

  // The current company number.
  std::int16_t tag() const { return tag_; }
  void setTag(std::int16_t tag) { tag_ = tag; }
  // The title lives with the dialogs service, whose boxes take it as their caption.
  QString title() const;
  void setTitle(const QString& title);
  QWidget* mainForm() const { return mainForm_; }
  void setMainForm(QWidget* form) { mainForm_ = form; }

  // Single handlers, replaced by assignment (save the old one to chain it).
  std::function<void(const std::exception&)> OnException;
  std::function<void(const QString& hint)> OnHint;
  std::function<void()> OnModalBegin;
  std::function<void()> OnModalEnd;

  // Shows an error through OnException, or as an error box when none is set; EAbort is never shown.
  void handleException(const std::exception& error);
  // The same for the error being handled, called inside a catch block; never raises (an error of the handler
  // itself goes to the log), so an event loop can call it and go on.
  void handleCurrentException() noexcept;
  void showHint(const QString& hint);
  // Nested modal dialogs notify once: OnModalBegin when the first opens, OnModalEnd when the last closes.
  void modalStarted();
  void modalFinished();
  int modalLevel() const { return modalLevel_; }
  // The default cursor again, whatever hourglasses are still pending.
  void resetCursor();

  // Process-wide short date format (suite letters, e.g. "dd/mm/yyyy") and date separator.
  void setShortDateFormat(const QString& format);
  QString shortDateFormat() const;

 private:
  Application() = default;
  std::int16_t tag_ = 0;
  QWidget* mainForm_ = nullptr;
  int modalLevel_ = 0;
};

inline Application& application() {
  return Application::instance();
}

// Runs an event handler: an error that leaves it reaches the application's exception handler instead of the
// event loop, which would end the program.
template <typename F>
void guarded(F&& handler) noexcept {
  try {
    std::forward<F>(handler)();
  } catch (...) {
    application().handleCurrentException();
  }
}

// The text the user sees for an error: the message of ours, what() of any other.
QString exceptionMessage(const std::exception& error);

// The modal begin/end notifications for a scope, the end sent whatever happens.
class ModalScope {
 public:
  ModalScope() { application().modalStarted(); }
  ~ModalScope() { application().modalFinished(); }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

// The hourglass for a scope, restored whatever happens.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  bool set_ = false;
};

}  // namespace zentio::ui
