#include "framework/tzpfield.h"

#include "ui/services/application.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace zentio::framework {

namespace {

// The two-image glyph "ZPFIELD" (normal and disabled): a magnifying glass over a list.
QIcon zpfieldGlyph() {
  QIcon icon;
  for (const bool enabled : {true, false}) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = enabled ? QColor(0, 0, 0) : QColor(128, 128, 128);
    p.setPen(QPen(ink, 1));
    for (int y = 3; y <= 11; y += 4) p.drawLine(1, y, 7, y);
    p.setPen(QPen(enabled ? QColor(0, 0, 128) : ink, 2));
    p.drawEllipse(QPointF(9.5, 7.5), 3.5, 3.5);
    p.drawLine(QPointF(12, 10), QPointF(15, 14));
    p.end();
    icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
  }
  return icon;
}

}  // namespace

TZPField::TZPField(QWidget* parent) : QToolButton(parent) {
  setFixedSize(24, 21);
  setIcon(zpfieldGlyph());
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QToolButton::clicked, this, [this] { pressed(); });
}

// A press is a user action: what the host's handler raises goes to the application's error handler.
void TZPField::pressed() {
  if (!OnClick) return;
  try {
    OnClick(*this);
  } catch (const std::exception& e) {
    ui::application().handleException(e);
  }
}

}  // namespace zentio::framework
