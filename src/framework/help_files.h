#pragma once

// The help command of the maintenance screens: the help folder named in <root>/Version/help.ini, the program's
// help file recorded in GN_PROGR, and the page written when a program has none.

#include <QString>
#include <QUrl>

#include <functional>

namespace zentio::db {
class ClientDataSet;
}

namespace zentio::framework {

class HelpFiles {
 public:
  // The folder of help files: the "ServidorWeb" of section "AYUDAS" followed by "Ayudas", or <root>/Ayuda
  // when the settings file or the key is missing.
  static QString helpFolder();
  // <root>/zdblocal/errayuda.html
  static QString errorPagePath();
  // Writes the page that says no help file was found; false when it could not be written.
  static bool writeErrorPage(const QString& productLabel = QStringLiteral("ZENTIO HCM"));

  // The help file of a program as GN_PROGR records it, read through the screen's scratch dataset.
  static QString rtfHelpOf(db::ClientDataSet& scratch, const QString& programName);

  // Where a help file name of a record leads inside `folder`: a web address when the folder is one, else a
  // local file. An empty URL for a name that is absolute or climbs out of the folder ("..").
  static QUrl helpUrl(const QString& folder, const QString& rtfHelp);

  // The menu "Ayuda": opens the program's help file with the desktop's default program, or writes the error
  // page when the program has none. Answers what was done.
  // A help file named by the record that is not in the help folder is told to the user (Missing).
  enum class Outcome { Opened, ErrorPageWritten, NotOpened, Missing };
  // What the user is told when the program's help file is not where it should be.
  static QString missingHelpText(const QString& path);
  static Outcome Ayuda1Click(const QString& rtfHelp);
  // The same for a program, its help file read through the screen's scratch dataset.
  static Outcome Ayuda1Click(db::ClientDataSet& scratch, const QString& programName);

  // Where help pages go; tests replace it to see what would open. A single slot; empty means the desktop.
  static std::function<bool(const QUrl&)>& openUrlHook();
};

}  // namespace zentio::framework
