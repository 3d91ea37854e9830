/*
 * Turns the command line, and a settings file if one is named, into a ShellOptions, and obtains
 * the password by a separate route. Both sources assign text options through one table of names.
 * Settings files are applied before the command line's own values, whatever order they were typed
 * in. A literal password is refused in both places; it comes from a file or an environment
 * variable instead.
 */
#include "shell_options.h"

#include <QFile>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

#include <map>

namespace zentio::shell {

namespace {

// The options that carry a value, and where each goes.
using Field = QString ShellOptions::*;
// An entry added here is accepted on the command line and in the settings file at once. The names
// settings, offscreen and help are left out, so a settings file that contains them has no effect
// on those options.
const std::map<QString, Field>& valueOptions() {
  static const std::map<QString, Field> options{
      {QStringLiteral("protocol"), &ShellOptions::protocol},
      {QStringLiteral("identity"), &ShellOptions::identity},
      {QStringLiteral("computer"), &ShellOptions::computer},
      {QStringLiteral("user"), &ShellOptions::user},
      {QStringLiteral("permissions"), &ShellOptions::permissions},
      {QStringLiteral("preset-filter"), &ShellOptions::presetFilter},
      {QStringLiteral("version-date"), &ShellOptions::versionDate},
      {QStringLiteral("password-file"), &ShellOptions::passwordFile},
      {QStringLiteral("password-env"), &ShellOptions::passwordEnv},
      {QStringLiteral("module"), &ShellOptions::modulePath},
      {QStringLiteral("screenshot"), &ShellOptions::screenshot},
  };
  return options;
}

[[noreturn]] void refusePassword(const QString& where) {
  throw OptionsError(QStringLiteral("a password is not taken %1: use --password-file, --password-env or type it when "
                                    "asked")
                         .arg(where)
                         .toStdString());
}

void readSettingsFile(const QString& path, ShellOptions& options) {
  if (!QFile::exists(path)) throw OptionsError("the settings file does not exist: " + path.toStdString());
  QSettings settings(path, QSettings::IniFormat);
  settings.beginGroup(QStringLiteral("session"));
  // Checked before the copying loop, so a file that holds a password is refused with no option
  // changed.
  if (settings.contains(QStringLiteral("password"))) refusePassword(QStringLiteral("from the settings file"));
  for (const auto& [name, field] : valueOptions()) {
    // A name the file lacks keeps its present value, so with several settings files a later one
    // overrides just what it contains.
    if (settings.contains(name)) options.*field = settings.value(name).toString();
  }
}

}  // namespace

ShellOptions parseShellOptions(const QStringList& arguments) {
  // Split every argument into a name and, when written with "=", its value.
  struct Argument {
    QString name;
    QString value;
    // Tells an empty value from a missing one: --user= is complete and sets an empty text, while a
    // bare --user is refused in the last pass.
    bool hasValue = false;
  };
  std::vector<Argument> parsed;
  for (const QString& argument : arguments) {
    // A value that itself begins with two dashes has to be written with "=", since as a separate
    // word it would start a new option.
    if (!argument.startsWith(QLatin1String("--"))) {
      // A plain word belongs to the option before it, provided that one still lacks a value; a
      // second word, or one at the very start, is an error.
      if (parsed.empty() || parsed.back().hasValue)
        throw OptionsError("unexpected argument: " + argument.toStdString());
      parsed.back().value = argument;
      parsed.back().hasValue = true;
      continue;
    }
    Argument a;
    const qsizetype equals = argument.indexOf(QLatin1Char('='));
    // For --user=ANA the sign is at 6, so mid(2, 4) gives user; without a sign, -1 takes the whole
    // rest.
    a.name = argument.mid(2, equals < 0 ? -1 : equals - 2);
    if (equals >= 0) {
      a.value = argument.mid(equals + 1);
      a.hasValue = true;
    }
    if (a.name == QLatin1String("password")) refusePassword(QStringLiteral("on the command line"));
    // Flags take no value: mark them complete so a following word is not taken as theirs.
    if (a.name == QLatin1String("offscreen") || a.name == QLatin1String("help")) a.hasValue = true;
    parsed.push_back(a);
  }

  ShellOptions options;
  for (const Argument& a : parsed) {
    if (a.name == QLatin1String("settings")) {
      if (!a.hasValue) throw OptionsError("--settings needs a value");
      readSettingsFile(a.value, options);
    }
  }
  for (const Argument& a : parsed) {
    if (a.name == QLatin1String("settings")) continue;
    if (a.name == QLatin1String("offscreen")) {
      options.offscreen = true;
    } else if (a.name == QLatin1String("help")) {
      options.help = true;
    } else if (auto found = valueOptions().find(a.name); found != valueOptions().end()) {
      if (!a.hasValue) throw OptionsError("--" + a.name.toStdString() + " needs a value");
      options.*(found->second) = a.value;
    } else {
      throw OptionsError("unknown option --" + a.name.toStdString());
    }
  }
  return options;
}

QString shellUsage() {
  return QStringLiteral(
      "usage: zentio-shell [OPTIONS]\n"
      "  --settings FILE         INI file with these names under [session] (options below win)\n"
      "  --protocol TEXT         DCOM (straight to the server) or another protocol (through the local server)\n"
      "  --identity TEXT         connection identity\n"
      "  --computer HOST[:PORT]  application server computer; servers of one database as a comma list\n"
      "  --user CODE             user code\n"
      "  --permissions TEXT      company digits, user type letter, nine S/N rights\n"
      "  --preset-filter TEXT    filter for the first query\n"
      "  --version-date TEXT     client version;client date\n"
      "  --password-file FILE    password from this file's first line (only its owner may read it)\n"
      "  --password-env VAR      password from this environment variable\n"
      "                          (neither: asked on the terminal or in a dialog)\n"
      "  --module FILE           the module library (default: libCNmVorel.so next to the shell)\n"
      "  --offscreen             no display: the offscreen platform\n"
      "  --screenshot FILE       write the window as PNG and exit\n");
}

QString readPasswordFile(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  if (::stat(native.constData(), &info) != 0) throw OptionsError("cannot read the password file " + path.toStdString());
  if (info.st_uid != ::geteuid()) {
    throw OptionsError("the password file " + path.toStdString() + " does not belong to this user");
  }
  // Mode 0600 leaves no bits under this mask of 077; 0640 leaves 040 and is refused.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    throw OptionsError("the password file " + path.toStdString() +
                       " can be read or written by others: allow only its owner (chmod 600)");
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw OptionsError("cannot read the password file " + path.toStdString());
  // Just the first line counts. Its line ending is stripped below, spaces are kept, and an empty
  // file yields an empty password without an error.
  QByteArray line = file.readLine();
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  QString password = QString::fromUtf8(line);
  line.fill('\0');
  return password;
}

// The file wins when both sources are given. With neither, the result is a null string and not an
// error, so the caller decides whether to ask.
QString passwordFromOptions(const ShellOptions& options) {
  if (!options.passwordFile.isEmpty()) return readPasswordFile(options.passwordFile);
  if (!options.passwordEnv.isEmpty()) {
    const QByteArray name = options.passwordEnv.toLocal8Bit();
    // A variable that is set but empty passes this test and gives an empty password.
    if (!qEnvironmentVariableIsSet(name.constData())) {
      throw OptionsError("the environment variable " + name.toStdString() + " is not set");
    }
    QString password = qEnvironmentVariable(name.constData());
    // Removed once copied, so child processes do not inherit it; a second call with the same
    // options would then throw.
    qunsetenv(name.constData());
    return password;
  }
  return QString();
}

}  // namespace zentio::shell
