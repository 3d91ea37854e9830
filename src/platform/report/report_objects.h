#pragma once

// The objects a band holds: memos, pictures, shapes and lines. Geometry is in the report's unit (see units.h)
// and relative to the band. Before-print hooks are C++ slots; they receive the object itself and may change its
// text, visibility or colours for the record being printed (the engine restores the design values after a run).

#include "report/units.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <functional>
#include <memory>

namespace zentio::report {

enum class ObjectKind { Memo, Picture, Shape, Line };
enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

// Where an object sits when its band's final height is known: where it was put, at the band's bottom, centred
// vertically, or across the band's whole width.
enum class BandAlign { None, Bottom, Center, Width };

// How an object's height follows its content: fixed; grows to fit its text; grows to the tallest object of
// its band (the band's final height).
enum class StretchMode { None, ActualHeight, MaxHeight };

// Whether an object moves down when an object above it, overlapping it horizontally, grows.
enum class ShiftMode { Never, Always, WhenOverlapped };

struct FontStyle {
  QString family = QStringLiteral("Arial");
  double pointSize = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  QColor color = Qt::black;
  bool operator==(const FontStyle&) const = default;
};

struct Frame {
  bool left = false;
  bool top = false;
  bool right = false;
  bool bottom = false;
  double width = 1;  // designer pixels (1 = 0.2646 mm), whatever the report's unit
  QColor color = Qt::black;
  bool any() const { return left || top || right || bottom; }
  void setAll(bool on) { left = top = right = bottom = on; }
  bool operator==(const Frame&) const = default;
};

class ReportObject {
 public:
  using Hook = std::function<void(ReportObject&)>;

  virtual ~ReportObject() = default;
  virtual ObjectKind kind() const = 0;
  virtual std::unique_ptr<ReportObject> clone() const = 0;
  // Takes every property of an object of the same kind (the engine restores design values with it).
  virtual void assignFrom(const ReportObject& other) = 0;

  QString name;
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool visible = true;
  BandAlign align = BandAlign::None;
  StretchMode stretch = StretchMode::None;
  ShiftMode shift = ShiftMode::Never;
  Frame frame;
  QColor fill;  // invalid: no fill

  Hook BeforePrint;

 protected:
  ReportObject() = default;
  ReportObject(const ReportObject&) = default;
  ReportObject& operator=(const ReportObject&) = default;
};

class MemoObject : public ReportObject {
 public:
  ObjectKind kind() const override { return ObjectKind::Memo; }
  std::unique_ptr<ReportObject> clone() const override { return std::make_unique<MemoObject>(*this); }
  void assignFrom(const ReportObject& other) override { *this = dynamic_cast<const MemoObject&>(other); }

  // Literal text with [expression] parts.
  QString text;
  // A memo bound to a field shows the field's display text instead of its text.
  QString dataSetName;
  QString dataField;
  FontStyle font;
  HAlign hAlign = HAlign::Left;
  VAlign vAlign = VAlign::Top;
  bool wordWrap = true;
  // Space between the box and its text, in designer pixels whatever the report's unit (the designer's
  // defaults).
  double gapX = 2;
  double gapY = 1;
};

enum class PictureSource { Stored, Field, Shared };

class PictureObject : public ReportObject {
 public:
  ObjectKind kind() const override { return ObjectKind::Picture; }
  std::unique_ptr<ReportObject> clone() const override { return std::make_unique<PictureObject>(*this); }
  void assignFrom(const ReportObject& other) override { *this = dynamic_cast<const PictureObject&>(other); }

  PictureSource source = PictureSource::Stored;
  QByteArray data;         // Stored: the encoded picture (any format Qt reads)
  QString dataSetName;     // Field: the report data set
  QString fieldName;       // Field: the blob field
  QString sharedName;      // Shared: a picture of the report's shared pictures
  bool stretch = true;     // fill the box; false: natural size at 96 dpi
  bool keepAspect = true;  // with stretch: fit inside the box keeping the proportions
  bool center = false;     // centre the picture in its box
};

enum class ShapeKind { Rectangle, RoundRectangle, Ellipse };

class ShapeObject : public ReportObject {
 public:
  ObjectKind kind() const override { return ObjectKind::Shape; }
  std::unique_ptr<ReportObject> clone() const override { return std::make_unique<ShapeObject>(*this); }
  void assignFrom(const ReportObject& other) override { *this = dynamic_cast<const ShapeObject&>(other); }

  ShapeKind shape = ShapeKind::Rectangle;
};

// A shape fills its box with the fill colour and draws its outline when any frame side is on.
// A line from (left, top) to (left + width, top + height); the frame's width and colour draw it.
class LineObject : public ReportObject {
 public:
  ObjectKind kind() const override { return ObjectKind::Line; }
  std::unique_ptr<ReportObject> clone() const override { return std::make_unique<LineObject>(*this); }
  void assignFrom(const ReportObject& other) override { *this = dynamic_cast<const LineObject&>(other); }
};

}  // namespace zentio::report
