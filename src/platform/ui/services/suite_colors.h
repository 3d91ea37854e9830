#pragma once

// The suite keeps colours as integers with red in the low byte (0x00BBGGRR), and names the colours of the
// desktop scheme with codes that have the high bit set (0x800000nn). Forms and the grid store these codes so
// that a saved colour keeps its meaning ("clInfoBk" stays the info background of whatever scheme is in use);
// only painting turns them into QColor.

#include <QColor>
#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace zentio::db {
class Variant;
}

namespace zentio::ui {

using ColorCode = std::uint32_t;

namespace colors {
inline constexpr ColorCode clScrollBar = 0x80000000;
inline constexpr ColorCode clInactiveCaption = 0x80000003;
inline constexpr ColorCode clWindow = 0x80000005;
inline constexpr ColorCode clWindowText = 0x80000008;
inline constexpr ColorCode clHighlight = 0x8000000D;
inline constexpr ColorCode clHighlightText = 0x8000000E;
inline constexpr ColorCode clBtnFace = 0x8000000F;
inline constexpr ColorCode clInfoBk = 0x80000018;

inline constexpr ColorCode clBlack = 0x000000;
inline constexpr ColorCode clGray = 8421504;
inline constexpr ColorCode clWhite = 16777215;
inline constexpr ColorCode clBlue = 0xFF0000;
// The grey of read-only edits in the suite's forms (RGB 233, 233, 233).
inline constexpr ColorCode kReadOnlyGrey = 15329769;
}  // namespace colors

bool isSystemColor(ColorCode code);
// The colour to paint: system codes from the application palette, the others from their bytes.
QColor toQColor(ColorCode code);
// An RGB colour as the suite's integer.
ColorCode fromQColor(const QColor& color);
// A variant holding a colour code (integer) or its text form; nothing when it holds neither.
std::optional<ColorCode> colorFromVariant(const db::Variant& value);

// The suite's text form of a colour: its name ("clWhite", "clInfoBk") when it has one, else "$00BBGGRR".
QString colorToText(ColorCode code);
// Reads a name or a number ("$00FBFBFB", "16514043"); nothing for text that is neither.
std::optional<ColorCode> colorFromText(const QString& text);

// The background a control shows (its base and window roles) in the suite's colour.
void setControlColor(QWidget& control, ColorCode code);
// The code last given to setControlColor; clWindow for a control that never got one.
ColorCode controlColor(const QWidget& control);

}  // namespace zentio::ui
