#pragma once

// The notes button's two bitmaps, drawn here: "NOTAS" (a note sheet) and "NOTASB" (the sheet with a mark that
// notes exist). 24 x 24 for the 28 x 28 button.

#include <QPixmap>
#include <QString>

namespace zentio::notes {

inline const QString kGlyphNotas = QStringLiteral("NOTAS");
inline const QString kGlyphNotasB = QStringLiteral("NOTASB");

QPixmap notesGlyph(const QString& name);

}  // namespace zentio::notes
