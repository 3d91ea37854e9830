#pragma once

// Files the server hands out (logos and other pictures): only from inside its data folder.

#include <QByteArray>
#include <QString>

namespace zentio::server::methods {

// The canonical path of a file inside dataDir. The path is relative to dataDir or absolute; backslashes count as
// folder separators. Throws MethodError when it leaves the folder (by "..", by an absolute path elsewhere or
// through a symbolic link), does not exist or is not a regular file.
QString resolveDataFile(const QString& dataDir, const QString& path);

QByteArray readDataFile(const QString& dataDir, const QString& path);

// The logo of the portrait card: a JPEG or BMP picture (by content) of at most 386 x 77 pixels. Throws
// MethodError with the reason otherwise.
void validateLogoImage(const QString& dataDir, const QString& path);

inline constexpr int kLogoMaxWidth = 386;
inline constexpr int kLogoMaxHeight = 77;

}  // namespace zentio::server::methods
