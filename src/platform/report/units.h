#pragma once

// Lengths of a report template. A template keeps its geometry in one unit, as it was designed, so that loading
// and saving never rounds a value; the engine converts to millimetres when it lays out the pages.

namespace zentio::report {

enum class Unit {
  Millimetre,
  // The report designer's screen unit: pixels at 96 per inch as the designer counts them, 3.77953 to the
  // millimetre (so 40 mm is exactly 151.1812 units).
  ReportPixel,
};

inline constexpr double kReportPixelsPerMm = 3.77953;

inline double toMm(double value, Unit unit) {
  return unit == Unit::Millimetre ? value : value / kReportPixelsPerMm;
}
inline double fromMm(double mm, Unit unit) {
  return unit == Unit::Millimetre ? mm : mm * kReportPixelsPerMm;
}

// Font heights given in screen pixels (96 per inch) turned into points.
inline double pointsFromPixelHeight(double pixels) {
  return pixels * 72.0 / 96.0;
}

// The page model and every renderer work in layout pixels: 1200 per inch, the resolution of the PDF output.
// Text is measured once at this resolution, so preview, printer and PDF break lines the same way.
inline constexpr double kLayoutDpi = 1200.0;
inline constexpr double kLayoutPixelsPerMm = kLayoutDpi / 25.4;

}  // namespace zentio::report
