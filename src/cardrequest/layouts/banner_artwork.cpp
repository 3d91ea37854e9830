/*
 * Draws the banner with QPainter in layers, each over the last: background gradient, gold line,
 * emblem, then title and subtitle. Positions are fixed pixels fitted to the 182 x 42 size, so
 * changing that size means revisiting them. The PNG form is the same drawing encoded in memory.
 */
#include "cardrequest/layouts/banner_artwork.h"

#include <QBuffer>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace zentio::cardrequest {

namespace {

const QColor kNavy(0, 70, 140);
const QColor kDeepNavy(0, 38, 84);
const QColor kGold(214, 170, 56);

// A shield with a five-pointed star: the emblem at the banner's left end.
void drawEmblem(QPainter& painter, const QRectF& box) {
  QPainterPath shield;
  // The sides run straight down to 55% of the height, then two mirrored curves meet at the bottom
  // centre. For the banner's box the sides end at y 21.05 and the tip is at (19, 35).
  shield.moveTo(box.left(), box.top());
  shield.lineTo(box.right(), box.top());
  shield.lineTo(box.right(), box.top() + box.height() * 0.55);
  shield.quadTo(box.right(), box.bottom() - box.height() * 0.1, box.center().x(), box.bottom());
  shield.quadTo(box.left(), box.bottom() - box.height() * 0.1, box.left(), box.top() + box.height() * 0.55);
  shield.closeSubpath();
  painter.setPen(QPen(Qt::white, 1.5));
  painter.setBrush(kGold);
  painter.drawPath(shield);

  QPolygonF star;
  const QPointF centre(box.center().x(), box.top() + box.height() * 0.45);
  const double outer = box.width() * 0.32;
  const double inner = outer * 0.42;
  for (int i = 0; i < 10; ++i) {
    // Ten corners 36 degrees apart, starting straight up because y grows downwards. Even ones lie
    // on the outer radius and odd ones on the inner: 8.32 and about 3.49 pixels for a box 26 wide.
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double radius = i % 2 == 0 ? outer : inner;
    star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(kDeepNavy);
  painter.drawPolygon(star);
}

}  // namespace

QImage bannerImage() {
  QImage image(kBannerWidth, kBannerHeight, QImage::Format_RGB32);
  // 96 per inch, so the picture's natural size is the size the designer shows.
  image.setDotsPerMeterX(3780);
  // 96 / 0.0254 is about 3779.5, rounded to whole dots per metre.
  image.setDotsPerMeterY(3780);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);

  QLinearGradient background(0, 0, kBannerWidth, 0);
  background.setColorAt(0, kDeepNavy);
  background.setColorAt(1, kNavy);
  // A new QImage has undefined pixels, so this first fill must cover the whole picture.
  painter.fillRect(image.rect(), background);
  // Covers rows 38 and 39, below the emblem, which ends at 35.
  painter.fillRect(QRectF(0, kBannerHeight - 4, kBannerWidth, 2), kGold);

  drawEmblem(painter, QRectF(6, 4, 26, 31));

  QFont title(QStringLiteral("Liberation Sans"));
  title.setPixelSize(17);
  title.setBold(true);
  title.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  painter.setFont(title);
  painter.setPen(Qt::white);
  // The text starts at 38, clear of the emblem's right edge at 32, and its box ends at 178, four
  // pixels short of the border.
  painter.drawText(QRectF(38, 3, kBannerWidth - 42, 21), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("QUELMARA"));

  QFont subtitle(QStringLiteral("Liberation Sans"));
  subtitle.setPixelSize(9);
  painter.setFont(subtitle);
  painter.setPen(kGold.lighter(130));
  painter.drawText(QRectF(38, 23, kBannerWidth - 42, 12), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Sección de Seguridad"));
  painter.end();
  return image;
}

QByteArray bannerPicture() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  bannerImage().save(&buffer, "PNG");
  return bytes;
}

}  // namespace zentio::cardrequest
