/*
 * Turns a page of positioned boxes into painter calls. drawPage saves the painter, scales it so
 * that one unit is one layout pixel, and sends the boxes in list order to the helper for their
 * type, so later boxes cover earlier ones. The helpers convert millimetres to layout pixels
 * themselves and set the pen or brush before using it, since these carry over from one box to the
 * next.
 */
#include "report/painter_renderer.h"

#include "report/units.h"

#include <QPainter>
#include <QPainterPath>

namespace zentio::report {

namespace {

QRectF px(const QRectF& mm) {
  return QRectF(mm.x() * kLayoutPixelsPerMm, mm.y() * kLayoutPixelsPerMm, mm.width() * kLayoutPixelsPerMm,
                mm.height() * kLayoutPixelsPerMm);
}
QPointF px(const QPointF& mm) {
  return mm * kLayoutPixelsPerMm;
}

void drawFill(QPainter& painter, const QRectF& rect, const BoxStyle& style) {
  if (style.fill.isValid() && style.fill.alpha() > 0) painter.fillRect(rect, style.fill);
}

void drawFrame(QPainter& painter, const QRectF& rect, const BoxStyle& style) {
  if (!(style.frameLeft || style.frameTop || style.frameRight || style.frameBottom)) return;
  // At least one layout pixel: a width of 0 would give Qt's cosmetic pen, whose thickness ignores
  // the painter's scale.
  QPen pen(style.frameColor, std::max(1.0, style.frameWidthMm * kLayoutPixelsPerMm));
  // Square caps reach half the pen width past each end, so two adjoining sides fill their shared
  // corner.
  pen.setCapStyle(Qt::SquareCap);
  painter.setPen(pen);
  if (style.frameLeft) painter.drawLine(rect.topLeft(), rect.bottomLeft());
  if (style.frameTop) painter.drawLine(rect.topLeft(), rect.topRight());
  if (style.frameRight) painter.drawLine(rect.topRight(), rect.bottomRight());
  if (style.frameBottom) painter.drawLine(rect.bottomLeft(), rect.bottomRight());
}

void drawText(QPainter& painter, const TextBox& box) {
  const QRectF rect = px(box.rect);
  drawFill(painter, rect, box.style);
  if (box.text) {
    // The clip has to be gone again before the frame is drawn: the frame is centred on the box
    // edge, and its outer half would be cut off.
    painter.save();
    // A memo's text stays inside its box.
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setPen(box.color);
    box.text->layout().draw(&painter, px(box.origin));
    painter.restore();
  }
  drawFrame(painter, rect, box.style);
}

void drawImage(QPainter& painter, const ImageBox& box) {
  const QRectF rect = px(box.rect);
  drawFill(painter, rect, box.style);
  if (box.image && !box.image->isNull()) {
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.drawImage(px(box.target), *box.image);
    painter.restore();
  }
  drawFrame(painter, rect, box.style);
}

void drawShape(QPainter& painter, const ShapeBox& box) {
  const QRectF rect = px(box.rect);
  const BoxStyle& style = box.style;
  // One set side is enough to outline the whole shape; unlike drawFrame, nothing here draws single
  // sides.
  const bool outline = style.frameLeft || style.frameTop || style.frameRight || style.frameBottom;
  painter.setPen(outline ? QPen(style.frameColor, std::max(1.0, style.frameWidthMm * kLayoutPixelsPerMm))
                         : QPen(Qt::NoPen));
  painter.setBrush(style.fill.isValid() ? QBrush(style.fill) : QBrush(Qt::NoBrush));
  switch (box.shape) {
    case ShapeKind::Rectangle: painter.drawRect(rect); break;
    case ShapeKind::RoundRectangle: {
      // An eighth of the shorter side: a box of 160 by 80 gets corners of radius 10.
      const double radius = std::min(rect.width(), rect.height()) / 8;
      painter.drawRoundedRect(rect, radius, radius);
      break;
    }
    case ShapeKind::Ellipse: painter.drawEllipse(rect); break;
  }
  painter.setBrush(Qt::NoBrush);
}

void drawLine(QPainter& painter, const LineBox& box) {
  painter.setPen(QPen(box.color, std::max(1.0, box.widthMm * kLayoutPixelsPerMm)));
  painter.drawLine(QLineF(px(box.line.p1()), px(box.line.p2())));
}

}  // namespace

void drawPage(QPainter& painter, const PageModel& page, double deviceDpi) {
  painter.save();
  // At twice kLayoutDpi the factor is 2, so a box keeps its physical size on every device.
  painter.scale(deviceDpi / kLayoutDpi, deviceDpi / kLayoutDpi);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  for (const Box& box : page.boxes) {
    // The last branch is meant for LineBox alone; a new alternative in Box needs its own branch
    // before it.
    std::visit(
        [&](const auto& b) {
          using T = std::decay_t<decltype(b)>;
          if constexpr (std::is_same_v<T, TextBox>)
            drawText(painter, b);
          else if constexpr (std::is_same_v<T, ImageBox>)
            drawImage(painter, b);
          else if constexpr (std::is_same_v<T, ShapeBox>)
            drawShape(painter, b);
          else
            drawLine(painter, b);
        },
        box);
  }
  painter.restore();
}

}  // namespace zentio::report
