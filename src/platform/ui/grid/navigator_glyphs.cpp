/*
 * Draws the navigator's button images with QPainter. navigatorGlyphs() looks up a drawing function
 * by name, then runs it three times on one transparent strip through paintGlyph(), which sets
 * colour and position: once for the enabled glyph, twice for the disabled one. The drawings work
 * in a 16 by 16 square and know nothing of their place in the strip.
 */
#include "ui/grid/navigator_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <functional>

namespace zentio::ui {

namespace {

constexpr int kGlyph = 16;

using Draw = std::function<void(QPainter&)>;

// The triangle is 5 wide and spans y 3 to 13, with its tip at y 8; x is its left edge whichever
// way it points.
void triangle(QPainter& p, bool pointsLeft, double x) {
  QPolygonF shape;
  if (pointsLeft)
    shape << QPointF(x + 5, 3) << QPointF(x + 5, 13) << QPointF(x, 8);
  else
    shape << QPointF(x, 3) << QPointF(x, 13) << QPointF(x + 5, 8);
  p.drawPolygon(shape);
}

Draw drawingFor(const QString& name) {
  if (name == QLatin1String("DBN_PRIMERO"))
    return [](QPainter& p) {
      p.drawRect(QRectF(3, 3, 1.5, 10));
      triangle(p, true, 6);
    };
  if (name == QLatin1String("DBN_ANTERIOR")) return [](QPainter& p) { triangle(p, true, 5.5); };
  if (name == QLatin1String("DBN_PROXIMO")) return [](QPainter& p) { triangle(p, false, 5.5); };
  if (name == QLatin1String("DBN_ULTIMO"))
    return [](QPainter& p) {
      triangle(p, false, 5);
      p.drawRect(QRectF(11.5, 3, 1.5, 10));
    };
  if (name == QLatin1String("DBN_INSERTAR"))
    return [](QPainter& p) {
      p.drawRect(QRectF(7, 3, 2, 10));
      p.drawRect(QRectF(3, 7, 10, 2));
    };
  if (name == QLatin1String("DBN_BORRAR")) return [](QPainter& p) { p.drawRect(QRectF(3, 7, 10, 2)); };
  if (name == QLatin1String("DBN_EDITAR"))
    return [](QPainter& p) {
      QPolygonF shape;
      shape << QPointF(3, 11) << QPointF(13, 11) << QPointF(8, 5);
      p.drawPolygon(shape);
    };
  if (name == QLatin1String("DBN_APLICAR"))
    return [](QPainter& p) {
      // The pen is copied and only widened, so the stroke keeps the colour that paintGlyph()
      // chose.
      QPen pen = p.pen();
      pen.setWidthF(2.2);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(QPolygonF{QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)});
    };
  if (name == QLatin1String("DBN_CANCELAR"))
    return [](QPainter& p) {
      QPen pen = p.pen();
      pen.setWidthF(2.2);
      p.setPen(pen);
      p.drawLine(QPointF(4, 4), QPointF(12, 12));
      p.drawLine(QPointF(12, 4), QPointF(4, 12));
    };
  if (name == QLatin1String("DBN_REFRESCAR"))
    return [](QPainter& p) {
      QPen pen = p.pen();
      pen.setWidthF(1.8);
      p.setPen(pen);
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree, anticlockwise: this one starts at 60
      // degrees and sweeps 270, leaving a gap for the arrowhead.
      p.drawArc(QRectF(3.5, 3.5, 9, 9), 60 * 16, 270 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(pen.color());
      p.drawPolygon(QPolygonF{QPointF(9, 1.5), QPointF(13.5, 4), QPointF(9, 6.5)});
    };
  return {};
}

void paintGlyph(QPainter& p, const Draw& draw, const QColor& color, int offset) {
  // Drawings may change pen and brush freely; save() and restore() keep that, and the shift, from
  // reaching the next glyph.
  p.save();
  p.translate(offset, 0);
  p.setPen(QPen(color, 1));
  p.setBrush(color);
  draw(p);
  p.restore();
}

}  // namespace

QPixmap navigatorGlyphs(const QString& resourceName) {
  const Draw draw = drawingFor(resourceName.toUpper());
  // An unknown name yields an empty function, and calling that would throw, so it is caught here.
  if (!draw) return QPixmap();
  QPixmap strip(kGlyph * 2, kGlyph);
  strip.fill(Qt::transparent);
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing);
  paintGlyph(p, draw, QColor(0, 0, 0), 0);
  // The disabled glyph: grey with a light shadow, engraved as the classic disabled look.
  paintGlyph(p, draw, QColor(255, 255, 255), kGlyph + 1);
  // Painted after the white copy, which lies one pixel to the right, so that only a light edge of
  // it stays visible.
  paintGlyph(p, draw, QColor(128, 128, 128), kGlyph);
  return strip;
}

}  // namespace zentio::ui
