#pragma once

// The colours and fonts of the card design.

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

}  // namespace zentio::cardrequest
