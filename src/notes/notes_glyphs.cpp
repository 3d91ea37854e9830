/*
 * Paints the notes button's picture on a transparent pixmap at each call, first the sheet and
 * then, for one of the names, a mark on top.
 */
#include "notes/notes_glyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace zentio::notes {

QPixmap notesGlyph(const QString& name) {
  QPixmap pixmap(24, 24);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // A sheet with a folded corner and four ruled lines.
  QPainterPath sheet;
  sheet.moveTo(4, 2);
  sheet.lineTo(15, 2);
  sheet.lineTo(20, 7);
  sheet.lineTo(20, 22);
  sheet.lineTo(4, 22);
  sheet.closeSubpath();
  p.setPen(QPen(QColor(70, 70, 70), 1));
  p.setBrush(QColor(255, 250, 205));
  p.drawPath(sheet);
  p.setBrush(QColor(230, 220, 160));
  p.drawPolygon(QPolygonF({QPointF(15, 2), QPointF(15, 7), QPointF(20, 7)}));
  p.setPen(QPen(QColor(90, 120, 170), 1));
  // The lines fall at y = 10, 13, 16 and 19, inside the sheet's 2 to 22.
  for (int y = 10; y <= 19; y += 3) p.drawLine(7, y, 17, y);
  // Case is ignored, and a name other than this one, even an empty one, gives the plain sheet.
  if (name.compare(kGlyphNotasB, Qt::CaseInsensitive) == 0) {
    // Notes exist: a red dot at the corner.
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(220, 30, 30));
    p.drawEllipse(QPointF(18, 18), 5, 5);
    p.setPen(QPen(Qt::white, 2));
    p.drawLine(QPointF(18, 15), QPointF(18, 18.5));
    p.drawPoint(QPointF(18, 21));
  }
  return pixmap;
}

}  // namespace zentio::notes
