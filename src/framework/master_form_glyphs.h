#pragma once

// The images of the master form's tool buttons and menu items, drawn here. Each comes in two glyphs, the normal
// one and the greyed one a disabled control shows, at the speed buttons' size and at the menus' size.

#include <QFont>
#include <QIcon>
#include <QPixmap>

namespace zentio::framework {

enum class MasterFormGlyph {
  Correo,
  CopiarRegistro,
  PegarRegistro,
  ImprimirReporte,
  PresentacionPreliminar,
  PrepararPagina,
  FormaTabla,
  CuboGraficas,
  ReportesDinamicos,
  CombinacionWord,
  ExportarExcel,
  ExportarAccess,
  ExportarTexto,
  Ayuda,
  ZentiO,
};

// The glyph on a 28 x 28 speed button leaves the button its frame.
inline constexpr int kSpeedButtonGlyphSize = 24;
inline constexpr int kMenuGlyphSize = 16;

QPixmap masterFormGlyph(MasterFormGlyph glyph, int size, bool enabled);

// Both glyphs at both sizes.
QIcon masterFormIcon(MasterFormGlyph glyph);

// The product image: the product mark followed by the product's name in the given font.
QPixmap productImage(const QFont& font, const QString& name);

}  // namespace zentio::framework
