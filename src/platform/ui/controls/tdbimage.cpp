/*
 * Turns the bytes of the bound field into a picture and paints it. A data change decodes the field
 * into picture_, and painting works from that copy, so the stretch and centre switches need only a
 * repaint.
 */
#include "ui/controls/tdbimage.h"

#include <QPainter>

namespace zentio::ui {

TDBImage::TDBImage(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  link_.OnDataChange = [this] { showField(); };
}

void TDBImage::setStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

void TDBImage::setCenter(bool center) {
  center_ = center;
  update();
}

void TDBImage::showField() {
  db::Field* f = link_.field();
  picture_ = (f && !f->isNull()) ? QImage::fromData(f->asBytes()) : QImage();
  update();
}

void TDBImage::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (picture_.isNull()) return;
  QPainter painter(this);
  const QRect area = contentsRect();
  QSize size = picture_.size();
  // A 100 x 50 picture in a 200 x 200 area becomes 200 x 100.
  if (stretch_) size.scale(area.size(), Qt::KeepAspectRatio);
  QRect target(area.topLeft(), size);
  if (center_) target.moveCenter(area.center());
  painter.setRenderHint(QPainter::SmoothPixmapTransform, stretch_);
  painter.drawImage(target, picture_);
}

}  // namespace zentio::ui
