#include "cardrequest/photo_view.h"

#include "cardrequest/photopicture.h"

#include <QPainter>

namespace zentio::cardrequest {

PhotoView::PhotoView(PhotoPicture& picture, QWidget* parent) : QFrame(parent), picture_(picture) {
  setObjectName(QStringLiteral("Foto"));
  setFrameShape(QFrame::Box);
  // The picture's own change notice is the one repaint trigger; whoever had it before keeps being told.
  previous_ = picture_.OnChange;
  picture_.OnChange = [this](PhotoPicture& changed) {
    if (previous_) previous_(changed);
    update();
  };
}

PhotoView::~PhotoView() {
  picture_.OnChange = previous_;
}

void PhotoView::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (picture_.isEmpty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // The photo keeps its proportions: as large as the frame allows, centred in it.
  const QImage& image = picture_.image();
  const QRect area = contentsRect();
  const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
  const QRect target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                     size.width(), size.height());
  painter.drawImage(target, image);
}

}  // namespace zentio::cardrequest
