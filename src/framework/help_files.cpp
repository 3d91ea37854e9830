/*
 * Resolves a program's help file name to an address or a local path and hands it to the desktop.
 * The name comes from the program's record, the folder from the settings file, and helpUrl joins
 * them after checking that the name stays inside the folder. A program without a help file gets an
 * error page written to disk, which is not opened here. The functions keep no state between calls
 * except the replaceable slot that receives the URL.
 */
#include "framework/help_files.h"

#include "db/client_dataset.h"
#include "db/field.h"
#include "dialogs/dialogs.h"
#include "util/ini_file.h"
#include "util/suite_paths.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zentio::framework {

using util::SuitePaths;

namespace {

// The default given to the settings read: getting it back means the key was not found, so a server
// entered as exactly "ERROR" also counts as unset.
const QString kNoHelpFile = QStringLiteral("ERROR");

bool isWebFolder(const QString& folder) {
  return folder.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         folder.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

}  // namespace

// Returned by reference, so assigning to the result replaces the hook for later calls; assigning
// an empty function brings the desktop back.
std::function<bool(const QUrl&)>& HelpFiles::openUrlHook() {
  static std::function<bool(const QUrl&)> hook;
  return hook;
}

QString HelpFiles::helpFolder() {
  const util::IniFile ini(SuitePaths::helpIni());
  const QString server = ini.readString(QStringLiteral("AYUDAS"), QStringLiteral("ServidorWeb"), kNoHelpFile);
  if (server == kNoHelpFile) return SuitePaths::join(SuitePaths::root(), QStringLiteral("Ayuda"));
  // A web address is joined by hand with a forward slash, added when the setting does not already
  // end in one; a file path goes through the path helper instead.
  if (isWebFolder(server))
    return server.endsWith(QLatin1Char('/')) ? server + QStringLiteral("Ayudas") : server + QStringLiteral("/Ayudas");
  return SuitePaths::join(server, QStringLiteral("Ayudas"));
}

QString HelpFiles::missingHelpText(const QString& path) {
  return QStringLiteral("No fue posible localizar el archivo de ayuda seleccionado:\n%1")
      .arg(QDir::toNativeSeparators(path));
}

QString HelpFiles::errorPagePath() {
  return SuitePaths::join(SuitePaths::root(), QStringLiteral("zdblocal"), QStringLiteral("errayuda.html"));
}

bool HelpFiles::writeErrorPage(const QString& productLabel) {
  const QString path = errorPagePath();
  // QSaveFile does not create folders. A failure here is not tested because it shows up as the
  // open below failing.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  const QString page = QStringLiteral(
                           "<html>\n<head>\n<title>%1</title>\n</head>\n<body bgcolor=\"#cbdbea\">\n"
                           "<p><font face=\"Arial\" size=\"3\"><b>No fue posible localizar el archivo de ayuda "
                           "seleccionado</b></font></p>\n"
                           "<p><font face=\"Arial\" size=\"2\"></font></p>\n</body>\n</html>\n")
                           .arg(productLabel.toHtmlEscaped());
  file.write(page.toUtf8());
  // The page is written to a temporary file and takes the final name at this point. commit() also
  // answers false when an earlier write failed, which is why the result of write() is not
  // examined.
  return file.commit();
}

// Whatever the scratch dataset held is lost, and it is left open on this query when the function
// returns.
QString HelpFiles::rtfHelpOf(db::ClientDataSet& scratch, const QString& programName) {
  scratch.close();
  scratch.setCommandText(QStringLiteral(" select * from gn_progr  where upper (cod_prog) = upper(:P_COD_PROG) "));
  scratch.paramByName(QStringLiteral("P_COD_PROG")).setValue(programName);
  scratch.open();
  // A missing column, a missing record and a blank field all give an empty text, which Ayuda1Click
  // treats as a program without help.
  const db::Field* field = scratch.findField(QStringLiteral("rtf_help"));
  return field && !scratch.isEmpty() ? field->asString().trimmed() : QString();
}

QUrl HelpFiles::helpUrl(const QString& folder, const QString& rtfHelp) {
  // The file name comes from a record: it may name a subfolder, never a place outside the help folder.
  QString name = rtfHelp.trimmed();
  // Done before the checks, so that "..\x" is split and refused just like "../x".
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // Refusing the colon covers drive-relative names such as "C:x" as well as names that carry a
  // scheme.
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(name) ||
      name.contains(QLatin1Char(':')))
    return {};
  // Whole parts are compared, so a name like "guia..v2.htm" passes while "a/../b.htm" does not.
  for (const QString& part : name.split(QLatin1Char('/')))
    if (part == QLatin1String("..")) return {};
  if (isWebFolder(folder)) {
    QUrl url(folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name);
    return url.isValid() ? url : QUrl();
  }
  return QUrl::fromLocalFile(SuitePaths::join(folder, name));
}

HelpFiles::Outcome HelpFiles::Ayuda1Click(db::ClientDataSet& scratch, const QString& programName) {
  return Ayuda1Click(rtfHelpOf(scratch, programName));
}

// The steps depend on each other: a blank name ends with the error page, a refused name ends as
// NotOpened without a message, and the existence test applies to local files, since a web page
// cannot be checked on disk.
HelpFiles::Outcome HelpFiles::Ayuda1Click(const QString& rtfHelp) {
  if (rtfHelp.trimmed().isEmpty()) return writeErrorPage() ? Outcome::ErrorPageWritten : Outcome::NotOpened;
  const QUrl url = helpUrl(helpFolder(), rtfHelp);
  if (url.isEmpty()) return Outcome::NotOpened;
  // The desktop would answer a missing file in its own words, or not at all.
  if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
    ui::dialogs().warning(missingHelpText(url.toLocalFile()));
    return Outcome::Missing;
  }
  // Errors opening the help file are not reported to the user.
  const bool opened = openUrlHook() ? openUrlHook()(url) : QDesktopServices::openUrl(url);
  return opened ? Outcome::Opened : Outcome::NotOpened;
}

}  // namespace zentio::framework
