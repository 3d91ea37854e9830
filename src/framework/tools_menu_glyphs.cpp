/*
 * Draws two 16 by 16 menu icons in code, each on a fresh transparent pixmap that is then wrapped
 * in a QIcon.
 */
#include "framework/tools_menu_glyphs.h"

#include <QPainter>
#include <QPixmap>

namespace zentio::framework {

namespace {

constexpr int kSize = 16;

QPixmap canvas() {
  QPixmap pixmap(kSize, kSize);
  // A new QPixmap has undefined content, so it has to be filled before painting.
  pixmap.fill(Qt::transparent);
  return pixmap;
}

}  // namespace

QIcon columnSumIcon() {
  QPixmap pixmap = canvas();
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 0, 128), 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  // A sigma: top bar, the two strokes meeting in the middle, bottom bar.
  const QPointF points[] = {{12, 3}, {4, 3}, {8.5, 8}, {4, 13}, {12, 13}};
  painter.drawPolyline(points, 5);
  return QIcon(pixmap);
}

QIcon calculatorIcon() {
  QPixmap pixmap = canvas();
  QPainter painter(&pixmap);
  painter.setPen(QColor(64, 64, 64));
  painter.setBrush(QColor(200, 200, 200));
  painter.drawRoundedRect(QRectF(2.5, 0.5, 11, 15), 1.5, 1.5);
  painter.setBrush(QColor(170, 220, 170));
  painter.drawRect(QRectF(4.5, 2.5, 7, 3));
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(40, 40, 40));
  // The keys start at x 4.5, 7 and 9.5 and at y 7.5, 10 and 12.5; the last ends at 11 and 14,
  // inside the body's edges at 13.5 and 15.5.
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) painter.drawRect(QRectF(4.5 + column * 2.5, 7.5 + row * 2.5, 1.5, 1.5));
  return QIcon(pixmap);
}

}  // namespace zentio::framework
