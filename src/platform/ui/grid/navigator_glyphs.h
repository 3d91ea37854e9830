#pragma once

// The navigator's button images, drawn here: each "DBN_" image holds two glyphs side by side, the enabled one
// and the disabled one, as the suite's bitmap resources do.

#include <QPixmap>
#include <QString>

namespace zentio::ui {

// The two-glyph strip of a resource name ("DBN_PRIMERO", any case); a null pixmap for a name there is no image
// of (those with a blank, "DBN_APLICAR CAMBIOS").
QPixmap navigatorGlyphs(const QString& resourceName);

}  // namespace zentio::ui
