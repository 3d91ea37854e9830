/*
 * Builds the suite's paths as text, working them out afresh on every call and creating no folder.
 * Fixed parts go through join(); names that come from data go through child(), where
 * checkComponent() raises an error for one that is not a single path part. textosIni() and
 * helpIni() also look at the disk, through resolveNoCase(), for the spelling in use.
 */
#include "util/suite_paths.h"

#include "util/exceptions.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zentio::util {

QString SuitePaths::root() {
  // A variable set to an empty text counts as not set. A relative value stays relative after
  // cleanPath().
  const QString configured = qEnvironmentVariable("ZENTIO_ROOT");
  if (!configured.isEmpty()) return QDir::cleanPath(configured);
  return join(QDir::homePath(), QStringLiteral("Zentio"));
}

QString SuitePaths::versionDir() {
  return join(root(), QStringLiteral("Version"));
}

QString SuitePaths::textosIni() {
  return resolveNoCase(versionDir(), QStringLiteral("textos.ini"));
}

QString SuitePaths::helpIni() {
  return resolveNoCase(versionDir(), QStringLiteral("help.ini"));
}

QString SuitePaths::queriesDir(const QString& formClass) {
  return child(join(root(), QStringLiteral("Consultas")), formClass);
}

QString SuitePaths::queryFile(const QString& formClass, const QString& queryName) {
  // Checked before the suffix goes on: with ".zqb" added, an empty name or ".." would pass the
  // check in child().
  checkComponent(queryName);
  return child(queriesDir(formClass), queryName + QStringLiteral(".zqb"));
}

QString SuitePaths::wordMergeDir() {
  QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (desktop.isEmpty()) desktop = join(QDir::homePath(), QStringLiteral("Desktop"));
  return join(desktop, QStringLiteral("Zentio Combinacion Word"));
}

QString SuitePaths::localAppDataDir() {
  QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!location.isEmpty()) return location;
  return join(QDir::homePath(), QStringLiteral(".local"), QStringLiteral("share"));
}

QString SuitePaths::moduleTempDir(const QString& module) {
  return child(join(localAppDataDir(), QStringLiteral("Nortaveil"), QStringLiteral("Zentio"), QStringLiteral("Tmp")),
               module);
}

QString SuitePaths::tempDir() {
  return QDir::tempPath();
}

void SuitePaths::checkComponent(const QString& name) {
  // The backslash is refused on every platform, and the zero character because it would end the
  // path early in a system call.
  const bool invalid = name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
                       name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)) ||
                       QDir::isAbsolutePath(name);
  if (invalid) {
    throw Exception(QStringLiteral("El nombre \"%1\" no es válido como parte de una ruta").arg(name));
  }
}

QString SuitePaths::child(const QString& dir, const QString& name) {
  checkComponent(name);
  return join(dir, name);
}

QString SuitePaths::joinAll(const QStringList& parts) {
  const QChar separator = QDir::separator();
  QString out;
  for (const QString& part : parts) {
    if (part.isEmpty()) continue;
    if (out.isEmpty()) {
      out = part;
      continue;
    }
    const bool endsWithSeparator = out.endsWith(separator) || out.endsWith(QLatin1Char('/'));
    const bool startsWithSeparator = part.startsWith(separator) || part.startsWith(QLatin1Char('/'));
    if (endsWithSeparator && startsWithSeparator) {
      // Both sides bring a separator, so one is dropped: "a/" and "/b" give "a/b".
      out += part.mid(1);
    } else if (endsWithSeparator || startsWithSeparator) {
      out += part;
    } else {
      out += separator + part;
    }
  }
  return out;
}

QString SuitePaths::resolveNoCase(const QString& dir, const QString& name) {
  QString exact = join(dir, name);
  if (QFileInfo::exists(exact)) return exact;
  // Sorted by name, so that the same file is picked each time when several spellings are present.
  const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
  for (const QString& entry : entries) {
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return join(dir, entry);
  }
  // The path is returned even though no such file was found; callers must be ready for that.
  return exact;
}

}  // namespace zentio::util
