#pragma once

// The renderer every output shares: draws a page of the page model with a QPainter on any device (PDF
// writer, printer, preview image). The painter works in layout pixels, the resolution text was measured at,
// scaled to the device; text is drawn from its measured layout, so it stays text in a PDF and breaks the same
// everywhere. Pictures are drawn from their shared QImage (a PDF then stores a shared picture once).

#include "report/page_model.h"

class QPainter;

namespace zentio::report {

// Draws the page with its top-left corner at the painter's origin; deviceDpi is the painter's device
// resolution (what one inch is in the painter's current coordinates).
void drawPage(QPainter& painter, const PageModel& page, double deviceDpi);

}  // namespace zentio::report
