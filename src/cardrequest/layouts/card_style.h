#pragma once

// The colours and fonts of the card design, and the one way the layouts place a text box.

#include "report/report_objects.h"

#include <QColor>

namespace zentio::cardrequest {

inline const QColor kRed(255, 0, 0);
inline const QColor kOrange(255, 102, 0);
inline const QColor kGreen(153, 204, 102);
inline const QColor kTeal(102, 204, 204);
inline const QColor kDarkBlue(0, 70, 140);

inline report::FontStyle arialFont(double points, bool bold = false, QColor color = Qt::black) {
  report::FontStyle font;
  font.family = QStringLiteral("Arial");
  font.pointSize = points;
  font.bold = bold;
  font.color = color;
  return font;
}

// A text box on the band: its name, place and size in the layout's unit, its text (literal, or with [expressions])
// and font. The box is returned for the settings only some boxes have (alignment, frame, fill).
inline report::MemoObject& memo(report::Band& band, const QString& name, double left, double top, double width,
                                double height, const QString& text, const report::FontStyle& font) {
  auto& box = band.add<report::MemoObject>(name, left, top, width, height);
  box.text = text;
  box.font = font;
  return box;
}

}  // namespace zentio::cardrequest
