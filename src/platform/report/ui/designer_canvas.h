#pragma once

// The designer's page: the bands of the page one under the other, each under a strip with its name, and their
// objects at true scale (at zoom 1, 96 screen pixels to the inch). The mouse selects, moves and resizes; the
// keyboard moves (arrows), resizes (Shift+arrows), steps through the objects (Tab), deletes and selects all.

#include "report/report_template.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

class QKeyEvent;
class QMouseEvent;
class QPaintEvent;

#include <map>
#include <vector>

namespace zentio::report {

class ReportDesigner;

class DesignerCanvas : public QWidget {
 public:
  explicit DesignerCanvas(ReportDesigner& designer, QWidget* parent = nullptr);

  double zoom() const { return zoom_; }
  void setZoom(double zoom);
  bool showGrid = true;

  // Where things are drawn, in the canvas's pixels.
  QRectF bandRect(const Band& band) const;
  QRectF objectRect(const Band& band, const ReportObject& object) const;
  // Screen pixels per report unit.
  double scale() const;
  // The band whose area or strip holds the point, and the topmost object of that band under it.
  Band* bandAt(const QPointF& point) const;
  ReportObject* objectAt(const QPointF& point, Band** band = nullptr) const;

  void relayout();
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  enum class Drag { None, Move, Resize, Rubber, BandHeight };
  struct Geometry {
    double left, top, width, height;
  };
  // The handle of the first selected object under the point: 0..7 clockwise from top-left, -1 for none.
  int handleAt(const QPointF& point) const;
  void stepSelection(bool forward);

  ReportDesigner& designer_;
  double zoom_ = 1.0;
  std::map<const Band*, double> bandTops_;  // top of each band's area
  double pageHeight_ = 0;
  Drag drag_ = Drag::None;
  QPointF pressAt_;
  QPointF dragAt_;
  int handle_ = -1;
  Band* dragBand_ = nullptr;
  double bandHeightAtPress_ = 0;
  std::map<ReportObject*, Geometry> atPress_;
  bool moved_ = false;
};

}  // namespace zentio::report
