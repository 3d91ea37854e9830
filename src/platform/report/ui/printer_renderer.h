#pragma once

// Printer output: the same page drawing as the PDF (report/painter_renderer.h) at the printer's resolution,
// from the paper's corner, each page on paper of its own size.

#include "report/page_model.h"

class QPrinter;

namespace zentio::report {

// False when the printer cannot be started.
bool printDocument(const Document& document, QPrinter& printer, int fromPage = 1, int toPage = 0);

}  // namespace zentio::report
