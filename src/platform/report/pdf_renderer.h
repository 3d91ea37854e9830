#pragma once

// PDF output through QPdfWriter at the layout resolution: text stays text with its fonts embedded, a shared
// picture is one image object for every page that shows it. As a page sink it writes each page as soon as the
// engine completes it, so a long run keeps no pages in memory.

#include "report/page_model.h"

#include <QString>

#include <memory>

class QIODevice;
class QPainter;
class QPdfWriter;

namespace zentio::report {

class PdfRenderer : public PageSink {
 public:
  explicit PdfRenderer(const QString& fileName, const QString& title = {});
  explicit PdfRenderer(QIODevice* device, const QString& title = {});
  ~PdfRenderer() override;
  PdfRenderer(const PdfRenderer&) = delete;
  PdfRenderer& operator=(const PdfRenderer&) = delete;

  void addPage(PageModel&& page) override { draw(page); }
  void draw(const PageModel& page);
  void finish() override;
  int pageCount() const { return pages_; }

 private:
  void setPageSize(const PageModel& page);

  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  int pages_ = 0;
};

// Writes a whole document; false when the file cannot be written.
bool writePdf(const Document& document, const QString& fileName, const QString& title = {});

}  // namespace zentio::report
