#pragma once

// The shell's main window: the module's card form is embedded as its whole client area, every resize of that
// area goes to the module, and closing the window unloads the module.

#include "module_library.h"

#include <QMainWindow>
#include <QPointer>

namespace zentio::shell {

struct SessionValues {
  QString protocol, identity, computer, user, password, permissions, presetFilter, versionDate;
};

// The colour of the client area where no module window covers it.
inline constexpr QRgb kEmptyAreaColour = 0xff404040;

class ShellWindow : public QMainWindow {
 public:
  explicit ShellWindow(ModuleLibrary& module);
  ~ShellWindow() override;

  // Loads the module and embeds its window. Throws std::runtime_error when the module gives no window.
  void loadModule(const SessionValues& values);
  QWidget* moduleWindow() const { return moduleWindow_; }
  // Shows the shell window, then the module's window in it.
  void open();
  void unloadModule();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void forwardSize();

  ModuleLibrary& module_;
  QWidget* area_ = nullptr;
  QPointer<QWidget> moduleWindow_;
  bool loaded_ = false;
};

}  // namespace zentio::shell
