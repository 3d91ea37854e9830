/*
 * Writes pages to a PDF through one writer and one painter. The first draw opens the painter,
 * later ones start a new page, and drawPage paints the content. finish ends the painter, which
 * completes the file, and the destructor calls it too; a second call does nothing.
 */
#include "report/pdf_renderer.h"

#include "report/painter_renderer.h"
#include "report/units.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace zentio::report {

namespace {

void configure(QPdfWriter& writer, const QString& title) {
  writer.setResolution(static_cast<int>(kLayoutDpi));
  writer.setCreator(QStringLiteral("CNmVorel"));
  if (!title.isEmpty()) writer.setTitle(title);
}

}  // namespace

PdfRenderer::PdfRenderer(const QString& fileName, const QString& title)
    : writer_(std::make_unique<QPdfWriter>(fileName)) {
  configure(*writer_, title);
}

PdfRenderer::PdfRenderer(QIODevice* device, const QString& title) : writer_(std::make_unique<QPdfWriter>(device)) {
  configure(*writer_, title);
}

PdfRenderer::~PdfRenderer() {
  finish();
}

void PdfRenderer::setPageSize(const PageModel& page) {
  // Portrait even for a wide page: width and height already carry the orientation.
  const QPageSize size(QSizeF(page.widthMm, page.heightMm), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
  writer_->setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
}

void PdfRenderer::draw(const PageModel& page) {
  // Has to come before begin or newPage, because the writer applies a layout to the page started
  // next.
  setPageSize(page);
  if (!painter_) {
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) {
      // pages_ stays as it was, which is how writePdf notices that nothing was drawn.
      painter_.reset();
      return;
    }
  } else {
    writer_->newPage();
  }
  drawPage(*painter_, page, kLayoutDpi);
  ++pages_;
}

void PdfRenderer::finish() {
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

bool writePdf(const Document& document, const QString& fileName, const QString& title) {
  {
    PdfRenderer pdf(fileName, title);
    for (const PageModel& page : document.pages) pdf.draw(page);
    pdf.finish();
    if (pdf.pageCount() != document.pageCount()) return false;
  }
  return QFile::exists(fileName);
}

}  // namespace zentio::report
