#pragma once

// The engine's output and every renderer's input: pages of positioned boxes. Positions are millimetres from
// the page's top-left corner. Texts carry their measured layout, pictures a shared decoded image; nothing here
// depends on the template or the data any more.

#include "report/report_objects.h"
#include "report/text_layout.h"

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace zentio::report {

struct BoxStyle {
  QColor fill;  // invalid: none
  bool frameLeft = false;
  bool frameTop = false;
  bool frameRight = false;
  bool frameBottom = false;
  double frameWidthMm = 0;
  QColor frameColor = Qt::black;
};

struct TextBox {
  QString objectName;
  QRectF rect;     // the memo's box
  QPointF origin;  // top-left of the first line
  std::shared_ptr<const LaidOutText> text;
  QColor color = Qt::black;
  BoxStyle style;

  QString plainText() const { return text ? text->text() : QString(); }
  QStringList lines() const { return text ? text->lines() : QStringList(); }
};

struct ImageBox {
  QString objectName;
  QRectF rect;    // the object's box (clip)
  QRectF target;  // where the picture is drawn
  std::shared_ptr<const QImage> image;
  BoxStyle style;
};

struct ShapeBox {
  QString objectName;
  QRectF rect;
  ShapeKind shape = ShapeKind::Rectangle;
  BoxStyle style;
};

struct LineBox {
  QString objectName;
  QLineF line;
  double widthMm = 0;
  QColor color = Qt::black;
};

using Box = std::variant<TextBox, ImageBox, ShapeBox, LineBox>;

struct PageModel {
  double widthMm = 0;
  double heightMm = 0;
  std::vector<Box> boxes;

  // The first text box drawn for that object on this page; nullptr when there is none.
  const TextBox* text(const QString& objectName) const;
  std::vector<const TextBox*> texts(const QString& objectName) const;
  const ImageBox* image(const QString& objectName) const;
  const ShapeBox* shape(const QString& objectName) const;
};

// Where the engine hands finished pages: kept for preview, or streamed straight to a renderer.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void addPage(PageModel&& page) = 0;
  virtual void finish() {}
};

// A report ready to run into any sink: a document kept for the preview, or a renderer that writes each page as
// it completes.
using ReportRun = std::function<void(PageSink& sink)>;

class Document : public PageSink {
 public:
  std::vector<PageModel> pages;
  void addPage(PageModel&& page) override { pages.push_back(std::move(page)); }
  int pageCount() const { return static_cast<int>(pages.size()); }
};

}  // namespace zentio::report
