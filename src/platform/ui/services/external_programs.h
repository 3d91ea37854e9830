#pragma once

// Programs the suite names as Windows executables ("Calc.exe", "iexplore.exe", "winword.exe") map to commands
// of this computer, kept in the user's settings (group "Programas", key = the executable name in lower case)
// with defaults for Linux. Programs are always started with an argument list, never through a shell, so data
// passed as an argument cannot change what runs.

#include <QString>
#include <QStringList>

#include <functional>

namespace zentio::ui {

class ExternalPrograms {
 public:
  // The program and its fixed arguments for a name the suite uses. A name without a setting or default keeps
  // its base name without ".exe" (a program of that name on the path); a command that is not a Windows name
  // is split into words as it is.
  static QStringList command(const QString& program);
  // Starts `program` (mapped as above) with `arguments` after its fixed ones, detached. False when it could not
  // start.
  static bool start(const QString& program, const QStringList& arguments);
  // A web page: with the browser setting ("iexplore.exe"), that program with the address; without it, the
  // desktop's default browser.
  static bool openUrl(const QString& address);

  // Where starts and pages go; tests replace them to see what would run. Single slots.
  static std::function<bool(const QString& program, const QStringList& arguments)>& startHook();
  static std::function<bool(const QString& address)>& openUrlHook();
};

}  // namespace zentio::ui
