/*
 * Draws the same calendar sheet twice in different colours and registers one pixmap per icon mode,
 * so Qt picks the grey one for a disabled button.
 */
#include "ui/controls/tzsfecha_glyph.h"

#include <QPainter>
#include <QPixmap>

namespace zentio::ui {

namespace {

QPixmap calendarSheet(const QColor& ink, const QColor& band, const QColor& paper) {
  QPixmap sheet(20, 20);
  sheet.fill(Qt::transparent);
  QPainter painter(&sheet);
  painter.setPen(ink);
  painter.setBrush(paper);
  painter.drawRect(1, 3, 17, 15);
  painter.fillRect(2, 4, 16, 4, band);
  painter.drawLine(5, 1, 5, 5);
  painter.drawLine(14, 1, 14, 5);
  for (int row = 0; row < 3; ++row) {
    // The 2 x 2 day squares start at x = 3, 7, 11, 15 and y = 9, 12, 15, below the coloured band.
    for (int column = 0; column < 4; ++column) painter.fillRect(3 + column * 4, 9 + row * 3, 2, 2, ink);
  }
  return sheet;
}

}  // namespace

QIcon fechaGlyph() {
  QIcon glyph;
  glyph.addPixmap(calendarSheet(QColor(32, 32, 32), QColor(47, 124, 187), Qt::white), QIcon::Normal);
  glyph.addPixmap(calendarSheet(QColor(128, 128, 128), QColor(192, 192, 192), QColor(240, 240, 240)), QIcon::Disabled);
  return glyph;
}

}  // namespace zentio::ui
