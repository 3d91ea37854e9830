/*
 * Converts suite colour codes to and from QColor, text and database variants, and records on a
 * widget the code it was given. One name table serves both directions of text conversion, while
 * isSystemColor decides whether a code is looked up in the palette or split into bytes.
 * setControlColor paints with the resolved colour but stores the code, which controlColor reads
 * back. The palette is consulted at conversion time, so a painted system colour stays as resolved
 * until the code is set again.
 */
#include "ui/services/suite_colors.h"

#include "db/variant.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

#include <array>
#include <utility>

namespace zentio::ui {

namespace {

struct NamedColor {
  ColorCode code;
  const char* name;
};

// The names the suite writes for colours; the standard colours first, then the desktop scheme.
constexpr std::array<NamedColor, 33> kNames{{
    {0x000000, "clBlack"},
    {0x000080, "clMaroon"},
    {0x008000, "clGreen"},
    {0x008080, "clOlive"},
    {0x800000, "clNavy"},
    {0x800080, "clPurple"},
    {0x808000, "clTeal"},
    {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"},
    {0x0000FF, "clRed"},
    {0x00FF00, "clLime"},
    {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"},
    {0xFF00FF, "clFuchsia"},
    {0xFFFF00, "clAqua"},
    {0xFFFFFF, "clWhite"},
    {0x80000000, "clScrollBar"},
    {0x80000001, "clBackground"},
    {0x80000002, "clActiveCaption"},
    {0x80000003, "clInactiveCaption"},
    {0x80000004, "clMenu"},
    {0x80000005, "clWindow"},
    {0x80000006, "clWindowFrame"},
    {0x80000007, "clMenuText"},
    {0x80000008, "clWindowText"},
    {0x80000009, "clCaptionText"},
    {0x8000000D, "clHighlight"},
    {0x8000000E, "clHighlightText"},
    {0x8000000F, "clBtnFace"},
    {0x80000010, "clBtnShadow"},
    {0x80000011, "clGrayText"},
    {0x80000012, "clBtnText"},
    {0x80000018, "clInfoBk"},
}};

// Dynamic property shared by setControlColor and controlColor; both must use the same key.
constexpr const char* kColorProperty = "suiteColor";

// Falls back to a default palette so that system codes still resolve before an application object
// exists.
QPalette currentPalette() {
  return QApplication::instance() ? QApplication::palette() : QPalette();
}

}  // namespace

// Tests the whole top byte: 0x80000005 is a system code, but 0x81000005 is not and is painted from
// its low three bytes.
bool isSystemColor(ColorCode code) {
  return (code & 0xFF000000u) == 0x80000000u;
}

QColor toQColor(ColorCode code) {
  // Red is the low byte, so 0x800000 (clNavy) gives red 0, green 0, blue 128.
  if (!isSystemColor(code)) return QColor(int(code & 0xFF), int((code >> 8) & 0xFF), int((code >> 16) & 0xFF));
  const QPalette palette = currentPalette();
  switch (code) {
    case colors::clWindow: return palette.color(QPalette::Base);
    case colors::clWindowText:
    case 0x80000007:  // clMenuText
    case 0x80000012:  // clBtnText
      return palette.color(QPalette::Text);
    case colors::clHighlight: return palette.color(QPalette::Highlight);
    case colors::clHighlightText: return palette.color(QPalette::HighlightedText);
    case colors::clBtnFace:
    case 0x80000004:  // clMenu
      return palette.color(QPalette::Button);
    case colors::clInfoBk: return palette.color(QPalette::ToolTipBase);
    case 0x80000010: return palette.color(QPalette::Dark);                      // clBtnShadow
    case 0x80000011: return palette.color(QPalette::Disabled, QPalette::Text);  // clGrayText
    case 0x80000002:
      return palette.color(QPalette::Active, QPalette::Highlight);  // clActiveCaption
    // The classic scheme's values for the colours Qt has no role for.
    case colors::clScrollBar: return QColor(200, 200, 200);
    case colors::clInactiveCaption: return QColor(191, 205, 219);
    // Named codes without a case, such as clBackground and clWindowFrame, end here along with
    // unnamed system codes.
    default: return palette.color(QPalette::Window);
  }
}

// Alpha is dropped and the top byte stays zero, so the result is never a system code: RGB (255,
// 128, 0) gives 0x0080FF.
ColorCode fromQColor(const QColor& color) {
  const QColor rgb = color.toRgb();
  return ColorCode(rgb.red()) | (ColorCode(rgb.green()) << 8) | (ColorCode(rgb.blue()) << 16);
}

std::optional<ColorCode> colorFromVariant(const db::Variant& value) {
  if (value.isEmptyOrNull()) return std::nullopt;
  if (value.isText()) return colorFromText(value.toString());
  if (!value.isNumeric()) return std::nullopt;
  // Keeps the low 32 bits, so a system code stored as a signed integer survives: -2147483643
  // becomes 0x80000005, clWindow.
  return static_cast<ColorCode>(value.toInt64());
}

QString colorToText(ColorCode code) {
  for (const NamedColor& named : kNames)
    if (named.code == code) return QString::fromLatin1(named.name);
  // Padded to eight hex digits, a form colorFromText reads back: 0xFBFBFB gives "$00FBFBFB".
  return QStringLiteral("$%1").arg(code, 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<ColorCode> colorFromText(const QString& text) {
  const QString t = text.trimmed();
  for (const NamedColor& named : kNames)
    if (t.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) return named.code;
  // Stays false for empty or malformed text, which then yields nothing instead of 0, a valid code
  // for black.
  bool ok = false;
  qlonglong number = 0;
  if (t.startsWith(QLatin1Char('$')))
    number = t.mid(1).toLongLong(&ok, 16);
  else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
    number = t.mid(2).toLongLong(&ok, 16);
  else
    number = t.toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return static_cast<ColorCode>(number);
}

void setControlColor(QWidget& control, ColorCode code) {
  QPalette palette = control.palette();
  const QColor color = toQColor(code);
  // Both roles are set because text fields usually fill with Base and plain widgets with Window;
  // the latter also need autoFillBackground.
  palette.setColor(QPalette::Base, color);
  palette.setColor(QPalette::Window, color);
  control.setPalette(palette);
  control.setAutoFillBackground(true);
  control.setProperty(kColorProperty, QVariant::fromValue(static_cast<qulonglong>(code)));
}

ColorCode controlColor(const QWidget& control) {
  const QVariant stored = control.property(kColorProperty);
  // An unset property is an invalid QVariant, which keeps a stored 0 (clBlack) distinct from no
  // colour at all.
  return stored.isValid() ? static_cast<ColorCode>(stored.toULongLong()) : colors::clWindow;
}

}  // namespace zentio::ui
