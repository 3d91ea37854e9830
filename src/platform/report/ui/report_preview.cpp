/*
 * Shows a prepared document one page at a time and hands it to the printer, PDF and spreadsheet
 * writers. The widget's state is the document, a page index and a zoom factor. Paging and zoom
 * commands change one of the last two through a clamping setter, which ends in refresh() to redraw
 * the page and update label and buttons. Printing and exporting work from the document itself, so
 * the zoom on screen does not affect them. showPreview() wraps the widget in a dialog.
 */
#include "report/ui/report_preview.h"

#include "dialogs/dialogs.h"
#include "report/painter_renderer.h"
#include "report/pdf_renderer.h"
#include "report/ui/printer_renderer.h"
#include "report/xlsx_renderer.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace zentio::report {

namespace {

// Pixels per inch at zoom 1.0. zoomToFit() and renderedPage() must use the same value, or the
// fitted page would not match the viewport.
constexpr double kScreenDpi = 96;

}  // namespace

ReportPreview::ReportPreview(Document document, QWidget* parent) : QWidget(parent), document_(std::move(document)) {
  setObjectName(QStringLiteral("ReportPreview"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* toolbar = new QToolBar(this);
  toolbar->setObjectName(QStringLiteral("PreviewToolBar"));
  auto add = [&](const QString& name, const QString& text, auto slot) {
    QAction* action = toolbar->addAction(text);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, slot);
    return action;
  };
  add(QStringLiteral("actPrint"), QStringLiteral("Imprimir"), [this] { print(); });
  add(QStringLiteral("actExportPdf"), QStringLiteral("PDF"), [this] { exportPdf(); });
  add(QStringLiteral("actExportXlsx"), QStringLiteral("Excel"), [this] { exportSpreadsheet(); });
  toolbar->addSeparator();
  add(QStringLiteral("actZoomIn"), QStringLiteral("+"), [this] { zoomIn(); });
  add(QStringLiteral("actZoomOut"), QStringLiteral("-"), [this] { zoomOut(); });
  add(QStringLiteral("actZoomFit"), QStringLiteral("Ajustar"), [this] { zoomToFit(); });
  toolbar->addSeparator();
  // These four actions are kept in members because refresh() switches them on and off with the
  // page index.
  first_ = add(QStringLiteral("actFirst"), QStringLiteral("|<"), [this] { firstPage(); });
  prior_ = add(QStringLiteral("actPrior"), QStringLiteral("<"), [this] { priorPage(); });
  next_ = add(QStringLiteral("actNext"), QStringLiteral(">"), [this] { nextPage(); });
  last_ = add(QStringLiteral("actLast"), QStringLiteral(">|"), [this] { lastPage(); });
  status_ = new QLabel(toolbar);
  status_->setObjectName(QStringLiteral("lblPage"));
  toolbar->addWidget(status_);
  layout->addWidget(toolbar);

  scroll_ = new QScrollArea(this);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setBackgroundRole(QPalette::Dark);
  pageView_ = new QLabel;
  pageView_->setObjectName(QStringLiteral("PageView"));
  // The scroll area takes ownership of the label, which is why it is created without a parent.
  scroll_->setWidget(pageView_);
  layout->addWidget(scroll_, 1);
  // Must come last: refresh() uses the label, the status text and the four paging actions built
  // above.
  refresh();
}

void ReportPreview::showPage(int index) {
  // Out-of-range requests stop at the ends, so priorPage() on page 0 asks for -1 and stays at 0.
  // The inner max keeps the upper bound at 0 for an empty document, since clamp needs low <= high.
  page_ = std::clamp(index, 0, std::max(0, document_.pageCount() - 1));
  refresh();
}

void ReportPreview::setZoom(double zoom) {
  zoom_ = std::clamp(zoom, 0.1, 8.0);
  refresh();
}

// Takes the smaller of the two ratios so that both sides fit. An A4 page is about 794 x 1123
// pixels at zoom 1.0, so an 800 x 600 viewport gives min(1.01, 0.53), about 53 %. The zoom is
// computed once and does not follow later resizing.
void ReportPreview::zoomToFit() {
  if (document_.pages.empty()) return;
  const PageModel& page = document_.pages[static_cast<std::size_t>(page_)];
  const QSize room = scroll_->viewport()->size();
  const double pageWidth = page.widthMm / 25.4 * kScreenDpi;
  const double pageHeight = page.heightMm / 25.4 * kScreenDpi;
  setZoom(std::min(room.width() / pageWidth, room.height() / pageHeight));
}

QImage ReportPreview::renderedPage() const {
  if (document_.pages.empty()) return QImage();
  const PageModel& page = document_.pages[static_cast<std::size_t>(page_)];
  const double dpi = kScreenDpi * zoom_;
  QImage image(QSize(qRound(page.widthMm / 25.4 * dpi), qRound(page.heightMm / 25.4 * dpi)), QImage::Format_RGB32);
  // A new QImage holds uninitialised pixels, so the paper has to be painted first.
  image.fill(Qt::white);
  QPainter painter(&image);
  drawPage(painter, page, dpi);
  painter.end();
  return image;
}

void ReportPreview::refresh() {
  const int count = document_.pageCount();
  pageView_->setPixmap(QPixmap::fromImage(renderedPage()));
  // The scroll area does not resize its widget, so the label must take the new pixmap's size
  // itself.
  pageView_->adjustSize();
  // An empty document reads "0 de 0", and both tests below then disable all four paging actions.
  status_->setText(
      QStringLiteral("  Página %1 de %2  %3%").arg(count ? page_ + 1 : 0).arg(count).arg(qRound(zoom_ * 100)));
  first_->setEnabled(page_ > 0);
  prior_->setEnabled(page_ > 0);
  next_->setEnabled(page_ + 1 < count);
  last_->setEnabled(page_ + 1 < count);
}

QString& currentPrinterName() {
  static QString name;
  return name;
}

void ReportPreview::print() {
  QPrinter printer(QPrinter::HighResolution);
  if (!currentPrinterName().isEmpty()) printer.setPrinterName(currentPrinterName());
  if (!ui::dialogs().printerSetup(printer)) return;
  // Stored only after the dialog is accepted, so cancelling keeps the earlier choice.
  currentPrinterName() = printer.printerName();
  printDocument(document_, printer, printer.fromPage(), printer.toPage());
}

void ReportPreview::exportPdf() {
  ui::FileRequest request;
  request.caption = QStringLiteral("Exportar a PDF");
  request.filter = QStringLiteral("Archivo PDF|*.pdf");
  request.defaultExtension = QStringLiteral("pdf");
  if (const auto file = ui::dialogs().saveFile(request)) writePdf(document_, *file);
}

void ReportPreview::exportSpreadsheet() {
  ui::FileRequest request;
  request.caption = QStringLiteral("Exportar a Excel");
  request.filter = QStringLiteral("Libro de Excel|*.xlsx");
  request.defaultExtension = QStringLiteral("xlsx");
  if (const auto file = ui::dialogs().saveFile(request)) writeXlsx(document_, *file);
}

void showPreview(Document document, const QString& caption, QWidget* parent,
                 const std::function<void(QWidget& window)>& beforeShow) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("frxPreviewForm"));
  dialog.setWindowTitle(caption);
  // Only the system menu and close: no minimise or context help.
  dialog.setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                        Qt::WindowMaximizeButtonHint);
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new ReportPreview(std::move(document), &dialog));
  dialog.resize(900, 700);
  // Runs after caption and size are set, so the callback can override them.
  if (beforeShow) beforeShow(dialog);
  ui::dialogs().showModal(dialog);
}

}  // namespace zentio::report
