#pragma once

// Files the server hands out (logos and other pictures): only regular files inside its served folder, and never
// one of the database's own files, by whatever name or link they are reached.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zentio::server::methods {

struct ServedFiles {
  QString folder;             // the folder whose files are served (<data-dir>/files)
  QStringList databaseFiles;  // never served: the SQLite database and its -wal, -shm, -journal
};

// The bytes of a file inside the served folder. The path is relative to it or absolute; backslashes count as
// folder separators. Throws MethodError with one answer, the same for a file that does not exist and for one that
// is refused (outside the folder by "..", by an absolute path or through a link; not a regular file; a database
// file), so the answer tells nothing of what lies outside. The file is opened only once it is known to be none of
// the database's: opening and closing the database in this process would drop the engine's locks on it.
QByteArray readServedFile(const ServedFiles& served, const QString& path);

// The logo of the portrait card: a JPEG or BMP picture (by content) of at most 386 x 77 pixels. Throws
// MethodError with the reason otherwise.
void validateLogoImage(const ServedFiles& served, const QString& path);

inline constexpr int kLogoMaxWidth = 386;
inline constexpr int kLogoMaxHeight = 77;

}  // namespace zentio::server::methods
