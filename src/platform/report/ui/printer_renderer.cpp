/*
 * Prints a range of a document's pages, each on a sheet of the page's own size. The range is
 * clamped first, then the paper of the first page is set before the painter starts, since a print
 * job takes its layout when it begins. Later pages set their paper just before newPage().
 */
#include "report/ui/printer_renderer.h"

#include "report/painter_renderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

namespace zentio::report {

namespace {

void setPaper(QPrinter& printer, const PageModel& page) {
  const QPageSize size(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
  // Zero margins, with setFullPage(true) in printDocument(), put the origin at the paper's corner
  // instead of at the printable area.
  printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

}  // namespace

bool printDocument(const Document& document, QPrinter& printer, int fromPage, int toPage) {
  if (document.pages.empty()) return true;
  // Pages count from 1 and a toPage of 0 means the last one: with 5 pages, 2 to 0 prints 2..5 and
  // 4 to 9 prints 4..5. An empty range counts as success.
  const int last = toPage <= 0 ? document.pageCount() : std::min(toPage, document.pageCount());
  const int first = std::max(1, fromPage);
  if (first > last) return true;
  printer.setFullPage(true);
  setPaper(printer, document.pages[static_cast<std::size_t>(first - 1)]);
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  for (int i = first; i <= last; ++i) {
    const PageModel& page = document.pages[static_cast<std::size_t>(i - 1)];
    if (i > first) {
      // The order matters: a new layout applies from the next newPage(), so setting it afterwards
      // would leave this page on the previous paper size.
      setPaper(printer, page);
      printer.newPage();
    }
    drawPage(painter, page, printer.resolution());
  }
  return painter.end();
}

}  // namespace zentio::report
