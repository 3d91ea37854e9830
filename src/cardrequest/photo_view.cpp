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
  painter.drawImage(contentsRect(), picture_.image());
}

}  // namespace zentio::cardrequest
