/*
 * Gathers card pages until a sheet's grid is full, then draws them as one page of a PDF. The first
 * card fixes the grid for the whole run, and sheetLayout works it out in millimetres; px converts
 * to drawing units only as things are painted. The PDF and its painter are created when the first
 * sheet is drawn. A last, partly filled sheet is written by finish, which the destructor also
 * calls.
 */
#include "report/card_sheets.h"

#include "report/painter_renderer.h"
#include "report/units.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace zentio::report {

namespace {

QSizeF paperSize(SheetPaper paper) {
  return paper == SheetPaper::Letter ? QSizeF(215.9, 279.4) : QSizeF(210.0, 297.0);
}

double px(double mm) {
  return mm * kLayoutPixelsPerMm;
}

}  // namespace

// Mirroring turns the column round and leaves the row alone. On Letter with landscape cards the
// grid starts at (22.35, 4.75), so index 3 is row 1, column 1, at (107.95, 58.73); mirrored it
// moves to column 0, at x 22.35.
QRectF SheetLayout::trimBox(int index) const {
  const int row = index / columns;
  int column = index % columns;
  if (mirrored) column = columns - 1 - column;
  return {origin.x() + column * card.width(), origin.y() + row * card.height(), card.width(), card.height()};
}

// Neighbours share a cut line, so there is one more line than there are columns.
std::vector<double> SheetLayout::cutsX() const {
  std::vector<double> cuts;
  cuts.reserve(static_cast<std::size_t>(columns) + 1);
  for (int c = 0; c <= columns; ++c) cuts.push_back(origin.x() + c * card.width());
  return cuts;
}

std::vector<double> SheetLayout::cutsY() const {
  std::vector<double> cuts;
  cuts.reserve(static_cast<std::size_t>(rows) + 1);
  for (int r = 0; r <= rows; ++r) cuts.push_back(origin.y() + r * card.height());
  return cuts;
}

SheetLayout sheetLayout(SheetPaper paper, bool portraitCards, bool mirrored) {
  SheetLayout layout;
  layout.sheet = paperSize(paper);
  layout.card = portraitCards ? QSizeF(kIdOneShort, kIdOneLong) : QSizeF(kIdOneLong, kIdOneShort);
  layout.columns = portraitCards ? 3 : 2;
  layout.rows = portraitCards ? 3 : 5;
  layout.bleed = kSheetBleed;
  layout.mirrored = mirrored;
  // Half the space left over goes on each side: two 85.60 mm cards on 215.9 mm Letter leave 44.7
  // mm, hence 22.35 mm left and right.
  layout.origin = QPointF((layout.sheet.width() - layout.columns * layout.card.width()) / 2,
                          (layout.sheet.height() - layout.rows * layout.card.height()) / 2);
  return layout;
}

CardSheetRenderer::CardSheetRenderer(const QString& fileName, SheetPaper paper, bool mirrored, const QString& title)
    : fileName_(fileName), title_(title), paper_(paper), mirrored_(mirrored) {}

// Calling finish a second time does nothing, as by then no card is pending and the painter is
// gone.
CardSheetRenderer::~CardSheetRenderer() {
  finish();
}

void CardSheetRenderer::addPage(PageModel&& page) {
  // True for the first card only, since cards_ is never reset. A square page counts as landscape.
  if (pending_.empty() && sheets_ == 0 && cards_ == 0) {
    layout_ = sheetLayout(paper_, page.heightMm > page.widthMm, mirrored_);
  }
  pending_.push_back(std::move(page));
  ++cards_;
  if (static_cast<int>(pending_.size()) == layout_.perSheet()) drawSheet();
}

void CardSheetRenderer::finish() {
  if (!pending_.empty()) drawSheet();
  if (painter_) {
    painter_->end();
    painter_.reset();
  }
}

// If the painter cannot start on the file, failed_ stays set and this and later sheets are
// dropped: cardCount goes on rising while sheetCount stays 0.
void CardSheetRenderer::drawSheet() {
  if (failed_) {
    pending_.clear();
    return;
  }
  if (!writer_) {
    writer_ = std::make_unique<QPdfWriter>(fileName_);
    writer_->setResolution(static_cast<int>(kLayoutDpi));
    writer_->setCreator(QStringLiteral("CNmVorel"));
    if (!title_.isEmpty()) writer_->setTitle(title_);
    // Zero margins put the painter's origin at the paper's corner, which the layout's millimetres
    // are measured from.
    writer_->setPageLayout(
        QPageLayout(QPageSize(layout_.sheet, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(writer_.get())) {
      painter_.reset();
      failed_ = true;
      pending_.clear();
      return;
    }
  } else {
    // Starting the painter already opened the first page, so only later sheets ask for a new one.
    writer_->newPage();
  }
  QPainter& painter = *painter_;
  const double first = layout_.cutsX().front();
  const double last = layout_.cutsX().back();
  const double top = layout_.cutsY().front();
  const double bottom = layout_.cutsY().back();
  for (std::size_t i = 0; i < pending_.size(); ++i) {
    const PageModel& card = pending_[i];
    const QRectF trim = layout_.trimBox(static_cast<int>(i));
    // The card page fills the trim box when doing so cuts no more than the bleed off its sides, else it fits
    // inside it, centred.
    const double fit = std::min(trim.width() / card.widthMm, trim.height() / card.heightMm);
    // A 100 x 50 mm page in an 85.60 x 53.98 box has ratios 0.856 and 1.0796; covering would cut
    // 22.4 mm off the width, over the 4 mm allowed for both sides, so it is fitted at 0.856.
    const double cover = std::max(trim.width() / card.widthMm, trim.height() / card.heightMm);
    const bool covers = card.widthMm * cover - trim.width() <= 2 * layout_.bleed + 1e-9 &&
                        card.heightMm * cover - trim.height() <= 2 * layout_.bleed + 1e-9;
    const double scale = covers ? cover : fit;
    const QPointF at(trim.center().x() - card.widthMm * scale / 2, trim.center().y() - card.heightMm * scale / 2);
    // Bleed only where no card is beside this one.
    QRectF clip = trim;
    // The small tolerance absorbs rounding, as box edges and cut lines are computed by different
    // sums.
    if (trim.left() <= first + 1e-9) clip.setLeft(trim.left() - layout_.bleed);
    if (trim.right() >= last - 1e-9) clip.setRight(trim.right() + layout_.bleed);
    if (trim.top() <= top + 1e-9) clip.setTop(trim.top() - layout_.bleed);
    if (trim.bottom() >= bottom - 1e-9) clip.setBottom(trim.bottom() + layout_.bleed);
    painter.save();
    // Set before the translate and scale, because the clip is in sheet coordinates; restore drops
    // all three for the next card.
    painter.setClipRect(QRectF(px(clip.left()), px(clip.top()), px(clip.width()), px(clip.height())));
    painter.translate(px(at.x()), px(at.y()));
    painter.scale(scale, scale);
    drawPage(painter, card, kLayoutDpi);
    painter.restore();
  }

  // Crop marks: every cut line carried into the margins, clear of the bleed.
  painter.save();
  QPen pen(Qt::black);
  pen.setWidthF(px(0.1));
  painter.setPen(pen);
  const double gap = kCropMarkGap;
  auto mark = [&painter](double x1, double y1, double x2, double y2) {
    painter.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
  };
  // The 0.25 mm keeps a mark off the paper's edge. Letter with landscape cards has a 4.75 mm top
  // margin, which leaves 4.75 - 2.5 - 0.25 = 2 mm; a margin too small for any length gets no mark.
  const double topLength = std::min(kCropMarkLength, top - gap - 0.25);
  const double bottomLength = std::min(kCropMarkLength, layout_.sheet.height() - bottom - gap - 0.25);
  const double leftLength = std::min(kCropMarkLength, first - gap - 0.25);
  const double rightLength = std::min(kCropMarkLength, layout_.sheet.width() - last - gap - 0.25);
  for (const double x : layout_.cutsX()) {
    if (topLength > 0) mark(x, top - gap - topLength, x, top - gap);
    if (bottomLength > 0) mark(x, bottom + gap, x, bottom + gap + bottomLength);
  }
  for (const double y : layout_.cutsY()) {
    if (leftLength > 0) mark(first - gap - leftLength, y, first - gap, y);
    if (rightLength > 0) mark(last + gap, y, last + gap + rightLength, y);
  }
  painter.restore();
  pending_.clear();
  ++sheets_;
}

}  // namespace zentio::report
