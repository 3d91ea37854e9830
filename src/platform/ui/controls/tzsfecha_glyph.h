#pragma once

// The date button's two-image glyph ("Fecha"): a small calendar sheet, in colour and greyed for a disabled
// button.

#include <QIcon>

namespace zentio::ui {

QIcon fechaGlyph();

}  // namespace zentio::ui
