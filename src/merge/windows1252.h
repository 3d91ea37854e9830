#pragma once

// The single-byte code page of the suite's Windows workstations (Windows-1252), in which the word processor's merge
// reads its tab-separated data source. A character the code page lacks is written as "?", one per character
// (a character outside the basic plane included), as the platform's conversion does by default.

#include <QByteArray>
#include <QString>

namespace zentio::merge {

QByteArray toWindows1252(const QString& text);
// The bytes read back; the five bytes the code page leaves undefined keep their Latin-1 meaning (C1 controls).
QString fromWindows1252(const QByteArray& bytes);

}  // namespace zentio::merge
