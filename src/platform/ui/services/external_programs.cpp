/*
 * Starts other programs and opens web addresses, turning Windows program names into local
 * commands. For a name ending in .exe, the user's settings come first, then a built-in default,
 * then the bare name. The resulting command or address goes to a replaceable hook, which does the
 * actual launch.
 */
#include "ui/services/external_programs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QUrl>

namespace zentio::ui {

namespace {

// Expects the key in lower case, as command() passes it, because the comparison is exact.
QString defaultCommand(const QString& key) {
  if (key == QLatin1String("calc.exe")) return QStringLiteral("gnome-calculator");
  if (key == QLatin1String("winword.exe")) return QStringLiteral("libreoffice --writer");
  return QString();
}

QString setting(const QString& key) {
  QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zentio"), QStringLiteral("programas"));
  // Trimmed, so a blank entry counts as not set.
  return settings.value(QStringLiteral("Programas/") + key).toString().trimmed();
}

bool isWindowsName(const QString& program) {
  return program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
}

}  // namespace

// Returns a reference to the one static function, so assigning to it replaces the launcher for the
// whole process.
std::function<bool(const QString&, const QStringList&)>& ExternalPrograms::startHook() {
  static std::function<bool(const QString&, const QStringList&)> hook =
      [](const QString& program, const QStringList& arguments) { return QProcess::startDetached(program, arguments); };
  return hook;
}

std::function<bool(const QString&)>& ExternalPrograms::openUrlHook() {
  static std::function<bool(const QString&)> hook = [](const QString& address) {
    return QDesktopServices::openUrl(QUrl::fromUserInput(address));
  };
  return hook;
}

QStringList ExternalPrograms::command(const QString& program) {
  QStringList words = QProcess::splitCommand(program.trimmed());
  // Names without .exe are taken as local commands and returned unchanged.
  if (words.isEmpty() || !isWindowsName(words.first())) return words;
  // "c:\Zentio\ZNmContr.exe" and "ZNmContr.exe" name the same program.
  const QString name = QFileInfo(QString(words.takeFirst()).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
  const QString key = name.toLower();
  QString mapped = setting(key);
  if (mapped.isEmpty()) mapped = defaultCommand(key);
  // Unmapped names lose their last four characters and keep their case: "ZNmContr.exe" gives
  // "ZNmContr". A mapped command may carry its own arguments, placed before the caller's:
  // "winword.exe carta.doc" becomes "libreoffice --writer carta.doc".
  const QStringList head = mapped.isEmpty() ? QStringList{name.left(name.size() - 4)} : QProcess::splitCommand(mapped);
  return head + words;
}

bool ExternalPrograms::start(const QString& program, const QStringList& arguments) {
  QStringList words = command(program);
  if (words.isEmpty()) return false;
  const QString executable = words.takeFirst();
  return startHook()(executable, words + arguments);
}

bool ExternalPrograms::openUrl(const QString& address) {
  // Read straight from the settings, with no built-in default; when unset, the address goes to
  // openUrlHook.
  const QString browser = setting(QStringLiteral("iexplore.exe"));
  if (!browser.isEmpty()) {
    QStringList words = QProcess::splitCommand(browser);
    const QString executable = words.takeFirst();
    return startHook()(executable, words << address);
  }
  return openUrlHook()(address);
}

}  // namespace zentio::ui
