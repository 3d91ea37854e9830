#pragma once

// Every path of the suite on this computer. The suite root is the environment variable ZENTIO_ROOT, or
// $HOME/Zentio when it is not set; no other code spells a suite path.

#include <QString>
#include <QStringList>

namespace zentio::util {

class SuitePaths {
 public:
  static QString root();
  // <root>/Version
  static QString versionDir();
  // <root>/Version/textos.ini. Installations spell it "Textos.ini" too: an existing file whose name matches
  // without regard to case is used, else the lower-case name.
  static QString textosIni();
  // <root>/Version/help.ini, found the same way.
  static QString helpIni();
  // <root>/Consultas/<formClass>: the saved queries of one form class (for the card form "TFrmNmVorel").
  static QString queriesDir(const QString& formClass);
  // <root>/Consultas/<formClass>/<queryName>.zqb
  static QString queryFile(const QString& formClass, const QString& queryName);
  // The per-user local application-data folder.
  static QString localAppDataDir();
  // <local application data>/Nortaveil/Zentio/Tmp/<module>: a module's scratch copies (the card print's logo).
  static QString moduleTempDir(const QString& module);
  static QString tempDir();
  // <the user's desktop folder>/Zentio Combinacion Word: the Word merge documents. The desktop is the XDG one
  // (user-dirs.dirs), else $HOME/Desktop.
  static QString wordMergeDir();

  // `name` inside `dir`, where `name` comes from data and must stay inside: raises zentio::Exception for an empty
  // name, ".", "..", an absolute path or a name holding a separator.
  static QString child(const QString& dir, const QString& name);
  static void checkComponent(const QString& name);

  // Joins with the platform separator, without doubling one that is already there.
  template <typename... More>
  static QString join(const QString& first, const More&... more) {
    return joinAll(QStringList{first, QString(more)...});
  }
  static QString joinAll(const QStringList& parts);

 private:
  // The entry of `dir` named `name` without regard to case, or dir/name when there is none.
  static QString resolveNoCase(const QString& dir, const QString& name);
};

}  // namespace zentio::util
