#pragma once

// What zentio-shell passes to the module: the eight session values, from a settings file and command-line
// options (the options win), and where the password comes from. A password is never taken from the command
// line or the settings file: arguments are visible to every user of the computer.

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace zentio::shell {

class OptionsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ShellOptions {
  QString protocol = QStringLiteral("DCOM");
  QString identity;
  QString computer;
  QString user;
  QString permissions;
  QString presetFilter;
  QString versionDate;  // empty: the shell's version and today's date
  QString passwordFile;
  QString passwordEnv;
  QString modulePath;  // empty: libCNmVorel.so next to the shell, then the library path
  QString screenshot;
  bool offscreen = false;
  bool help = false;
};

// Reads `--name value` and `--name=value` options, after the settings file named by --settings (an INI file with
// the same names under [session]). Throws OptionsError for an unknown option, a missing value, a --password
// option or a password in the settings file.
ShellOptions parseShellOptions(const QStringList& arguments);

QString shellUsage();

// The first line of a file that only its owner can read or write: a file that is not the user's own or that its
// group or others may read or write is refused, as is a file that cannot be read.
QString readPasswordFile(const QString& path);

// The password from the file or the environment variable the options name (the variable is removed from the
// environment once read, so nothing the module starts inherits it); empty when neither is named.
QString passwordFromOptions(const ShellOptions& options);

}  // namespace zentio::shell
