/*
 * Draws the current page of a report as a stack of bands on a widget and turns mouse and keyboard
 * input into edits of it. The report, the selection and the current band belong to the designer,
 * while the canvas holds only view state: the zoom, the top of each band and the drag in progress.
 * relayout() fixes the band tops, and painting and hit testing both derive their rectangles from
 * them, so it has to run after a change to bands or zoom. A drag runs from press through move to
 * release: moves write straight into the objects or the band, and the release hands the result to
 * the designer.
 */
#include "report/ui/designer_canvas.h"

#include "report/ui/report_designer.h"

#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

namespace zentio::report {

namespace {

// These are widget pixels and do not grow with the zoom. kHandle is half the side of a selection
// handle, so a handle is drawn as a 6 by 6 square.
constexpr double kPageX = 24;
constexpr double kTop = 16;
constexpr double kStrip = 18;
constexpr double kGap = 6;
constexpr double kHandle = 3;

// The names hold accented letters and are decoded with QString::fromUtf8 where they are drawn. A
// value outside the enumeration gives an empty name.
const char* kindName(BandKind kind) {
  switch (kind) {
    case BandKind::ReportTitle: return "Título del reporte";
    case BandKind::PageHeader: return "Encabezado de página";
    case BandKind::PageFooter: return "Pie de página";
    case BandKind::Header: return "Encabezado";
    case BandKind::MasterData: return "Datos maestro";
    case BandKind::Child: return "Banda hija";
    case BandKind::Summary: return "Resumen";
  }
  return "";
}

// Justified text is shown left aligned here. The canvas draws memo text with QPainter directly and
// not through LaidOutText, so its line breaks are an approximation of the laid out report.
int textFlags(const MemoObject& memo) {
  int flags = 0;
  switch (memo.hAlign) {
    case HAlign::Left:
    case HAlign::Justify: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
  }
  switch (memo.vAlign) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Center: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
  }
  if (memo.wordWrap) flags |= Qt::TextWordWrap;
  return flags;
}

// Clockwise from the top left corner: 0 top left, 1 top, 2 top right, 3 right, 4 bottom right, 5
// bottom, 6 bottom left, 7 left. The cursor choice and the resize code in mouseMoveEvent rely on
// these indices, so the order must not change alone.
std::array<QPointF, 8> handlePoints(const QRectF& r) {
  const double cx = r.center().x();
  const double cy = r.center().y();
  return {QPointF(r.left(), r.top()),    QPointF(cx, r.top()),           QPointF(r.right(), r.top()),
          QPointF(r.right(), cy),        QPointF(r.right(), r.bottom()), QPointF(cx, r.bottom()),
          QPointF(r.left(), r.bottom()), QPointF(r.left(), cy)};
}

}  // namespace

// Keeps a reference to the designer, which must outlive the canvas and already be able to answer
// currentPage(), because relayout() asks for it here. Strong focus lets the canvas receive keys,
// and mouse tracking delivers moves without a pressed button, which the resize cursors need.
DesignerCanvas::DesignerCanvas(ReportDesigner& designer, QWidget* parent) : QWidget(parent), designer_(designer) {
  setObjectName(QStringLiteral("DesignerCanvas"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAutoFillBackground(false);
  relayout();
}

void DesignerCanvas::setZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.25, 4.0);
  relayout();
}

// Pixels per report unit. A unit worth 25.4 mm gives 96 pixels at zoom 1 and 192 at zoom 2.
// Multiply by it to go from the report to the widget, divide to go back.
double DesignerCanvas::scale() const {
  // At zoom 1 a millimetre is what it is on a 96-dpi screen.
  return zoom_ * 96.0 / 25.4 * toMm(1.0, designer_.report().unit);
}

// Stacks the bands downwards, each as a title strip, its body and a gap. The first body starts at
// 16 + 18 = 34; if it is 100 pixels high, the next starts at 34 + 100 + 6 + 18 = 158. The tops are
// keyed by the address of the band, so entries go stale as soon as bands are added, removed or
// moved in memory.
void DesignerCanvas::relayout() {
  bandTops_.clear();
  double y = kTop;
  double width = 200;
  if (ReportPage* page = designer_.currentPage()) {
    for (const Band& band : page->bands) {
      y += kStrip;
      bandTops_[&band] = y;
      y += std::max(0.0, band.height) * scale() + kGap;
    }
    width = std::max(0.0, page->width()) * scale();
  }
  pageHeight_ = y;
  // The minimum size is what makes a surrounding scroll area offer the whole page; it is capped at
  // 20000 pixels a side.
  setMinimumSize(static_cast<int>(std::min(20000.0, width + 2 * kPageX)),
                 static_cast<int>(std::min(20000.0, y + kTop)));
  updateGeometry();
  update();
}

QSize DesignerCanvas::sizeHint() const {
  return minimumSize();
}

// The body of a band without its title strip, between the page margins. A band that relayout() has
// not seen yet gives an empty rectangle.
QRectF DesignerCanvas::bandRect(const Band& band) const {
  const auto at = bandTops_.find(&band);
  const ReportPage* page = designer_.currentPage();
  if (at == bandTops_.end() || !page) return {};
  const double left = kPageX + page->marginLeft * scale();
  const double width = std::max(0.0, page->width() - page->marginLeft - page->marginRight) * scale();
  return {left, at->second, width, std::max(0.0, band.height) * scale()};
}

// Object positions are relative to the body of their band. Normalizing turns a negative width or
// height into a proper rectangle for hit tests; the direction is lost, which is why paintEvent
// draws lines from the raw values.
QRectF DesignerCanvas::objectRect(const Band& band, const ReportObject& object) const {
  const QRectF area = bandRect(band);
  return QRectF(area.left() + object.left * scale(), area.top() + object.top * scale(), object.width * scale(),
                object.height * scale())
      .normalized();
}

// The strip above and the gap below count as part of the band, over the full width of the widget,
// so the bands adjoin without holes and even a band of height zero can be hit. A point on the
// shared edge goes to the upper band.
Band* DesignerCanvas::bandAt(const QPointF& point) const {
  ReportPage* page = designer_.currentPage();
  if (!page) return nullptr;
  for (Band& band : page->bands) {
    QRectF area = bandRect(band);
    area.setTop(area.top() - kStrip);
    area.setBottom(area.bottom() + kGap);
    area.setLeft(0);
    area.setRight(width());
    if (area.contains(point)) return &band;
  }
  return nullptr;
}

ReportObject* DesignerCanvas::objectAt(const QPointF& point, Band** bandOut) const {
  ReportPage* page = designer_.currentPage();
  if (!page) return nullptr;
  for (Band& band : page->bands) {
    // The last object drawn is the one on top.
    for (auto it = band.objects.rbegin(); it != band.objects.rend(); ++it) {
      // Two pixels of tolerance on each side keep a line of zero width or height clickable.
      if (objectRect(band, **it).adjusted(-2, -2, 2, 2).contains(point)) {
        if (bandOut) *bandOut = &band;
        return it->get();
      }
    }
  }
  return nullptr;
}

// Only the first selected object can be resized, so only its handles are tested. The reach is 4
// pixels each way from the handle's centre, one more than is drawn. Returns -1 when there is none.
int DesignerCanvas::handleAt(const QPointF& point) const {
  const auto& selection = designer_.selection();
  Band* band = designer_.currentBand();
  if (selection.empty() || !band) return -1;
  const auto points = handlePoints(objectRect(*band, *selection.front()));
  for (size_t i = 0; i < points.size(); ++i) {
    if (std::abs(points[i].x() - point.x()) <= kHandle + 1 && std::abs(points[i].y() - point.y()) <= kHandle + 1)
      return static_cast<int>(i);
  }
  return -1;
}

void DesignerCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(0x9A, 0x9A, 0x9A));
  ReportPage* page = designer_.currentPage();
  if (!page) return;
  const double s = scale();
  // The paper ends where relayout() stopped stacking, not at the height of the printed page.
  const QRectF paper(kPageX, kTop, std::max(0.0, page->width()) * s, std::max(0.0, pageHeight_ - kTop));
  p.fillRect(paper, Qt::white);
  const double step = designer_.gridStep() * s;
  for (const Band& band : page->bands) {
    const QRectF area = bandRect(band);
    const QRectF strip(area.left(), area.top() - kStrip, area.width(), kStrip - 1);
    // The strip is highlighted only while the band itself is selected; with objects selected,
    // their handles show the focus instead.
    const bool current = &band == designer_.currentBand() && designer_.selection().empty();
    p.fillRect(strip, current ? QColor(0xFF, 0xD8, 0x80) : QColor(0xE8, 0xE8, 0xE8));
    p.setPen(Qt::black);
    QFont stripFont = font();
    stripFont.setPixelSize(11);
    p.setFont(stripFont);
    p.drawText(strip.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("%1: %2%3")
                   .arg(band.name, QString::fromUtf8(kindName(band.kind)),
                        band.dataSetName.isEmpty() ? QString() : QStringLiteral(" (") + band.dataSetName + ')'));
    p.fillRect(area, QColor(0xFB, 0xFB, 0xF4));
    // A grid finer than 4 pixels is not drawn: it would blur into a grey area and cost a drawPoint
    // for nearly every pixel.
    if (showGrid && step >= 4) {
      p.setPen(QColor(0xC8, 0xC8, 0xC8));
      for (double x = area.left(); x <= area.right(); x += step)
        for (double y = area.top(); y <= area.bottom(); y += step) p.drawPoint(QPointF(x, y));
    }
    p.save();
    // Objects reaching beyond their band are cut off at its edge. The extra pixel keeps frames
    // that lie exactly on the right or bottom edge visible.
    p.setClipRect(area.adjusted(0, 0, 1, 1));
    for (const auto& object : band.objects) {
      const QRectF r = objectRect(band, *object);
      if (object->fill.isValid()) p.fillRect(r, object->fill);
      QPen framePen(object->frame.color, std::max(1.0, object->frame.width * zoom_));
      if (const auto* memo = dynamic_cast<const MemoObject*>(object.get())) {
        QFont f(memo->font.family);
        // Points become pixels at 96 dpi, so 12 points are 16 pixels at zoom 1 and 8 at zoom 0.5.
        // The floor of 1 is needed because QFont rejects a pixel size of zero.
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(memo->font.pointSize * 96.0 / 72.0 * zoom_))));
        f.setBold(memo->font.bold);
        f.setItalic(memo->font.italic);
        f.setUnderline(memo->font.underline);
        p.setFont(f);
        p.setPen(memo->font.color);
        const double gx = memo->gapX * zoom_;
        const double gy = memo->gapY * zoom_;
        p.drawText(r.adjusted(gx, gy, -gx, -gy), textFlags(*memo), memo->text);
      } else if (const auto* picture = dynamic_cast<const PictureObject*>(object.get())) {
        QImage image;
        // Only stored pictures have data to show at design time. Others, and data that cannot be
        // decoded, get a crossed box with the field name, or the object's name if there is no
        // field.
        if (picture->source == PictureSource::Stored) image.loadFromData(picture->data);
        if (!image.isNull()) {
          p.drawImage(r, image);
        } else {
          p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DashLine));
          p.drawRect(r);
          p.drawLine(r.topLeft(), r.bottomRight());
          p.drawLine(r.topRight(), r.bottomLeft());
          p.setPen(Qt::black);
          p.drawText(r, Qt::AlignCenter, picture->fieldName.isEmpty() ? object->name : picture->fieldName);
        }
      } else if (const auto* shape = dynamic_cast<const ShapeObject*>(object.get())) {
        p.setPen(framePen);
        p.setBrush(object->fill.isValid() ? QBrush(object->fill) : QBrush());
        if (shape->shape == ShapeKind::Ellipse) {
          p.drawEllipse(r);
        } else if (shape->shape == ShapeKind::RoundRectangle) {
          p.drawRoundedRect(r, 6 * zoom_, 6 * zoom_);
        } else {
          p.drawRect(r);
        }
        p.setBrush(QBrush());
      } else if (object->kind() == ObjectKind::Line) {
        p.setPen(framePen);
        const QRectF area2 = bandRect(band);
        // Uses the signed width and height, so a line with a negative height still rises to the
        // right.
        const QPointF from(area2.left() + object->left * s, area2.top() + object->top * s);
        p.drawLine(from, from + QPointF(object->width * s, object->height * s));
      }
      // Shapes and lines have already used the frame pen for their own outline. Other objects draw
      // just the frame sides that are switched on, and a dotted box when there are none, so that
      // an unframed object can still be found.
      if (object->kind() != ObjectKind::Shape && object->kind() != ObjectKind::Line) {
        p.setPen(framePen);
        if (object->frame.left) p.drawLine(r.topLeft(), r.bottomLeft());
        if (object->frame.top) p.drawLine(r.topLeft(), r.topRight());
        if (object->frame.right) p.drawLine(r.topRight(), r.bottomRight());
        if (object->frame.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
        if (!object->frame.any()) {
          p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1, Qt::DotLine));
          p.drawRect(r);
        }
      }
    }
    p.restore();
  }
  // The selection on top of everything.
  if (Band* band = designer_.currentBand()) {
    bool first = true;
    for (const ReportObject* object : designer_.selection()) {
      const QRectF r = objectRect(*band, *object);
      p.setPen(QPen(QColor(0x20, 0x60, 0xE0), 1, Qt::DashLine));
      p.setBrush(QBrush());
      p.drawRect(r);
      p.setPen(Qt::NoPen);
      // The first selected object has blue handles, the others grey: it is the one that can be
      // resized and whose position decides a drop.
      p.setBrush(first ? QColor(0x20, 0x60, 0xE0) : QColor(0x90, 0x90, 0x90));
      for (const QPointF& h : handlePoints(r))
        p.drawRect(QRectF(h.x() - kHandle, h.y() - kHandle, 2 * kHandle, 2 * kHandle));
      first = false;
    }
  }
  if (drag_ == Drag::Rubber) {
    p.setPen(QPen(QColor(0x20, 0x60, 0xE0), 1, Qt::DotLine));
    p.setBrush(QColor(0x20, 0x60, 0xE0, 0x30));
    p.drawRect(QRectF(pressAt_, dragAt_).normalized());
  }
}

// Decides what the drag will do, in order of priority: a resize handle, the bottom edge of a band,
// an object, and last a rubber band on empty ground. With Shift held, handles are ignored so that
// the click can change the selection.
void DesignerCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  const QPointF point = event->position();
  pressAt_ = dragAt_ = point;
  moved_ = false;
  atPress_.clear();
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  handle_ = shift ? -1 : handleAt(point);
  if (handle_ >= 0) {
    drag_ = Drag::Resize;
  } else {
    // A band's bottom edge changes its height.
    if (ReportPage* page = designer_.currentPage()) {
      for (Band& band : page->bands) {
        const QRectF area = bandRect(band);
        // An object lying on the edge wins over it, otherwise objects at the bottom of a band
        // could not be picked up there.
        if (std::abs(point.y() - area.bottom()) <= 3 && point.x() >= area.left() && point.x() <= area.right() &&
            !objectAt(point)) {
          drag_ = Drag::BandHeight;
          dragBand_ = &band;
          bandHeightAtPress_ = band.height;
          designer_.selectBand(&band);
          return;
        }
      }
    }
    Band* band = nullptr;
    ReportObject* object = objectAt(point, &band);
    if (object) {
      // A selection never spans two bands here: clicking an object in another band starts from an
      // empty selection, even with Shift.
      std::vector<ReportObject*> selection =
          band == designer_.currentBand() ? designer_.selection() : std::vector<ReportObject*>{};
      const auto found = std::find(selection.begin(), selection.end(), object);
      if (shift) {
        if (found != selection.end()) {
          selection.erase(found);
        } else {
          selection.push_back(object);
        }
      } else if (found == selection.end()) {
        selection = {object};
      } else {
        // A click on a selected object makes it the one the panel shows.
        selection.erase(found);
        selection.insert(selection.begin(), object);
      }
      designer_.selectObjects(band, selection);
      drag_ = shift ? Drag::None : Drag::Move;
    } else {
      // With Shift the selection is kept, so that the rubber band can add to it on release.
      if (!shift) designer_.selectBand(bandAt(point));
      drag_ = Drag::Rubber;
    }
  }
  // Taken after the selection was updated, so that it covers the objects just clicked. Moves and
  // resizes are computed from these positions.
  for (ReportObject* object : designer_.selection())
    atPress_[object] = {object->left, object->top, object->width, object->height};
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPointF point = event->position();
  if (drag_ == Drag::None) {
    const int h = handleAt(point);
    if (h == 0 || h == 4) {
      setCursor(Qt::SizeFDiagCursor);
    } else if (h == 2 || h == 6) {
      setCursor(Qt::SizeBDiagCursor);
    } else if (h == 1 || h == 5) {
      setCursor(Qt::SizeVerCursor);
    } else if (h == 3 || h == 7) {
      setCursor(Qt::SizeHorCursor);
    } else {
      unsetCursor();
    }
    return;
  }
  dragAt_ = point;
  // The distance is measured from the press and not from the last move, so snapping cannot
  // accumulate rounding errors during a drag.
  const double dx = (point.x() - pressAt_.x()) / scale();
  const double dy = (point.y() - pressAt_.y()) / scale();
  if (drag_ == Drag::Move) {
    // Ignores a tremble of less than 2 pixels, so a plain click does not snap an object to the
    // grid. Once moving, every position counts, including the way back to the start.
    if (!moved_ && std::abs(point.x() - pressAt_.x()) < 2 && std::abs(point.y() - pressAt_.y()) < 2) return;
    for (auto& [object, g] : atPress_) {
      object->left = designer_.snap(g.left + dx);
      object->top = designer_.snap(g.top + dy);
    }
    moved_ = true;
  } else if (drag_ == Drag::Resize && !designer_.selection().empty()) {
    ReportObject* object = designer_.selection().front();
    const Geometry g = atPress_[object];
    double left = g.left, top = g.top, right = g.left + g.width, bottom = g.top + g.height;
    // Only the edges the handle touches are moved and snapped; the opposite ones stay as they
    // were.
    if (handle_ == 0 || handle_ == 6 || handle_ == 7) left = designer_.snap(g.left + dx);
    if (handle_ == 2 || handle_ == 3 || handle_ == 4) right = designer_.snap(g.left + g.width + dx);
    if (handle_ == 0 || handle_ == 1 || handle_ == 2) top = designer_.snap(g.top + dy);
    if (handle_ == 4 || handle_ == 5 || handle_ == 6) bottom = designer_.snap(g.top + g.height + dy);
    // An edge dragged past its opposite swaps with it, so the size stays positive. With left 10
    // and right 30, pulling the right edge to 5 gives left 5 and width 5.
    object->left = std::min(left, right);
    object->top = std::min(top, bottom);
    object->width = std::abs(right - left);
    object->height = std::abs(bottom - top);
    moved_ = true;
  } else if (drag_ == Drag::BandHeight && dragBand_) {
    // The bands below shift with the height, so the tops are recomputed on each move.
    dragBand_->height = std::max(0.0, designer_.snap(bandHeightAtPress_ + dy));
    moved_ = true;
    relayout();
  }
  update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const Drag was = drag_;
  drag_ = Drag::None;
  if (was == Drag::Rubber) {
    const QRectF area = QRectF(pressAt_, event->position()).normalized();
    // The band where the drag began is the one searched, even if the rubber band stretches over
    // others. Areas of 2 pixels or less in either direction count as a click and select nothing.
    Band* band = bandAt(pressAt_);
    if (band && area.width() > 2 && area.height() > 2) {
      std::vector<ReportObject*> selection;
      if ((event->modifiers() & Qt::ShiftModifier) && band == designer_.currentBand())
        selection = designer_.selection();
      for (auto& object : band->objects) {
        // Touching the area is enough. The search keeps objects already selected with Shift from
        // being added twice.
        if (objectRect(*band, *object).intersects(area) &&
            std::find(selection.begin(), selection.end(), object.get()) == selection.end())
          selection.push_back(object.get());
      }
      designer_.selectObjects(band, selection);
    }
  }
  // A finished move goes through dropSelection, while a resize or a new band height is committed
  // directly. A click without movement does neither.
  if (moved_ && was == Drag::Move && !designer_.selection().empty() && designer_.currentBand()) {
    // Dropped over another band, the objects go into it.
    const ReportObject& first = *designer_.selection().front();
    const QRectF box = objectRect(*designer_.currentBand(), first);
    Band* target = bandAt(box.center());
    // Converts the top of the first object to the target band's coordinates: at 200 pixels over a
    // body starting at 158, with 4 pixels per unit, it becomes 10.5 before snapping. Outside all
    // bands its own top is kept.
    const double top = target ? (box.top() - bandRect(*target).top()) / scale() : first.top;
    designer_.dropSelection(target, designer_.snap(top));
  } else if (moved_) {
    designer_.commit();
  }
  moved_ = false;
  dragBand_ = nullptr;
  update();
}

// Replaces Qt's default, which would treat the second click as another press and start a drag.
void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  Band* band = nullptr;
  if (ReportObject* object = objectAt(event->position(), &band)) {
    designer_.selectObjects(band, {object});
    if (QWidget* text = designer_.findChild<QWidget*>(QStringLiteral("EdtText")); text && text->isEnabled())
      text->setFocus(Qt::OtherFocusReason);
  }
}

// Walks the objects band by band in stored order and wraps around at both ends. Without a
// selection, it starts at the first object going forward and at the last going back.
void DesignerCanvas::stepSelection(bool forward) {
  ReportPage* page = designer_.currentPage();
  if (!page) return;
  std::vector<std::pair<Band*, ReportObject*>> all;
  for (Band& band : page->bands)
    for (auto& object : band.objects) all.emplace_back(&band, object.get());
  if (all.empty()) return;
  ReportObject* current = designer_.selection().empty() ? nullptr : designer_.selection().front();
  auto at = std::find_if(all.begin(), all.end(), [current](const auto& e) { return e.second == current; });
  size_t index = 0;
  if (at != all.end()) {
    const auto i = static_cast<size_t>(at - all.begin());
    // Adding the size before subtracting keeps the unsigned index from wrapping below zero: from 0
    // of 3 objects, back gives (0 + 3 - 1) % 3 = 2.
    index = forward ? (i + 1) % all.size() : (i + all.size() - 1) % all.size();
  } else if (!forward) {
    index = all.size() - 1;
  }
  designer_.selectObjects(all[index].first, {all[index].second});
}

// Tab has to be caught here, since QWidget::event uses it to move the focus to another widget. Qt
// reports Shift+Tab as Backtab. With Ctrl the key is passed on as usual.
bool DesignerCanvas::event(QEvent* event) {
  // Tab steps through the objects while the page has the keyboard, as in the designers users know.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !(key->modifiers() & Qt::ControlModifier)) {
      stepSelection(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
      return true;
    }
  }
  return QWidget::event(event);
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event) {
  const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
  const bool control = (event->modifiers() & Qt::ControlModifier) != 0;
  // Ctrl moves by a quarter of the grid, without snapping.
  const double step = control ? designer_.gridStep() / 4 : designer_.gridStep();
  double dx = 0, dy = 0;
  switch (event->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    case Qt::Key_Delete: designer_.deleteSelection(); return;
    case Qt::Key_A:
      if (control && designer_.currentBand()) {
        std::vector<ReportObject*> all;
        for (auto& object : designer_.currentBand()->objects) all.push_back(object.get());
        designer_.selectObjects(designer_.currentBand(), all);
        return;
      }
      break;
    case Qt::Key_Escape:
      if (!designer_.selection().empty()) {
        // Reselecting the current band drops the objects but keeps the band. With no object
        // selected, Escape passes on to the base class.
        designer_.selectBand(designer_.currentBand());
        return;
      }
      break;
    default: break;
  }
  // Keys without a use here go to the base class, which ignores them so that a parent widget may
  // handle them.
  if (dx == 0 && dy == 0) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (designer_.selection().empty()) {
    // Without a selected object the arrows change the band's height.
    if (Band* band = designer_.currentBand(); band && dy != 0) {
      band->height = std::max(0.0, band->height + dy);
      designer_.commit();
      relayout();
    }
    return;
  }
  if (shift) {
    designer_.resizeSelection(dx, dy);
  } else {
    designer_.moveSelection(dx, dy);
  }
}

}  // namespace zentio::report
