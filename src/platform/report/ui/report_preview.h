#pragma once

// The preview window: the pages of a prepared document with first/prior/next/last page, zoom, print (printer
// set-up through the dialogs service) and export to PDF and spreadsheet (file chosen through the dialogs
// service). Pages are drawn by the same renderer as the PDF, so what is seen is what prints.

#include "report/page_model.h"

#include <QString>

#include <functional>

#include <QWidget>

class QLabel;
class QScrollArea;
class QAction;

namespace zentio::report {

// The application's printer, as the printer set-up dialog last chose it: the preview prints on it unless the
// user picks another. Empty: the system's default printer.
QString& currentPrinterName();

class ReportPreview : public QWidget {
 public:
  explicit ReportPreview(Document document, QWidget* parent = nullptr);

  const Document& document() const { return document_; }
  int pageIndex() const { return page_; }
  double zoom() const { return zoom_; }

  void firstPage() { showPage(0); }
  void priorPage() { showPage(page_ - 1); }
  void nextPage() { showPage(page_ + 1); }
  void lastPage() { showPage(document_.pageCount() - 1); }
  void showPage(int index);
  void setZoom(double zoom);
  void zoomIn() { setZoom(zoom_ * 1.25); }
  void zoomOut() { setZoom(zoom_ / 1.25); }
  // Whole page in the window.
  void zoomToFit();

  void print();
  void exportPdf();
  void exportSpreadsheet();

  // The current page as shown (at the current zoom, 96 per inch at 100 %).
  QImage renderedPage() const;

 private:
  void refresh();

  Document document_;
  int page_ = 0;
  double zoom_ = 1.0;
  QScrollArea* scroll_ = nullptr;
  QLabel* pageView_ = nullptr;
  QLabel* status_ = nullptr;
  QAction* first_ = nullptr;
  QAction* prior_ = nullptr;
  QAction* next_ = nullptr;
  QAction* last_ = nullptr;
};

// Shows the document in a modal preview window through the dialogs service.
// `beforeShow` runs on the built window before it is shown (a report's preview event).
void showPreview(Document document, const QString& caption, QWidget* parent = nullptr,
                 const std::function<void(QWidget& window)>& beforeShow = {});

}  // namespace zentio::report
