#pragma once

// Print-ready sheets of cards: each card page of a run is put, scaled to the ID-1 size (85.60 x 53.98 mm, or
// 53.98 x 85.60 for a portrait card), into a grid on Letter or A4 paper, with crop marks on every cut line in
// the sheet's margins and 2 mm of bleed on the grid's outer edges (the cards touch each other, so that ten
// landscape cards fit a Letter page; inside the grid each card is cut at its neighbour's edge). Backs are laid
// out in mirrored column order, so that a sheet printed on both sides (turned on its long edge) puts each back
// behind its front. The grid is centred on the sheet, which is what makes the mirrored places line up.

#include "report/page_model.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QPainter;
class QPdfWriter;

namespace zentio::report {

enum class SheetPaper { Letter, A4 };

struct SheetLayout {
  QSizeF sheet;  // mm
  QSizeF card;   // the trim size, mm
  int columns = 0;
  int rows = 0;
  QPointF origin;  // top-left corner of the grid's first card, mm
  double bleed = 2;
  bool mirrored = false;

  int perSheet() const { return columns * rows; }
  // The trim box of the card at `index` (0 .. perSheet-1, in reading order of the fronts), mm.
  QRectF trimBox(int index) const;
  // The x of every vertical cut line and the y of every horizontal one, mm.
  std::vector<double> cutsX() const;
  std::vector<double> cutsY() const;
};

inline constexpr double kIdOneLong = 85.60;
inline constexpr double kIdOneShort = 53.98;
inline constexpr double kSheetBleed = 2.0;
// Crop marks start this far outside the trim line (beyond the bleed) and are at most this long.
inline constexpr double kCropMarkGap = 2.5;
inline constexpr double kCropMarkLength = 5.0;

// The grid for cards whose pages are portrait or landscape on the paper: two columns of five landscape cards,
// three by three portrait ones.
SheetLayout sheetLayout(SheetPaper paper, bool portraitCards, bool mirrored);

// A page sink that writes the card pages it gets as sheets to a PDF, a sheet at a time.
class CardSheetRenderer : public PageSink {
 public:
  CardSheetRenderer(const QString& fileName, SheetPaper paper, bool mirrored, const QString& title = {});
  ~CardSheetRenderer() override;
  CardSheetRenderer(const CardSheetRenderer&) = delete;
  CardSheetRenderer& operator=(const CardSheetRenderer&) = delete;

  void addPage(PageModel&& page) override;
  void finish() override;
  int cardCount() const { return cards_; }
  int sheetCount() const { return sheets_; }

 private:
  void drawSheet();

  QString fileName_;
  QString title_;
  SheetPaper paper_;
  bool mirrored_;
  std::unique_ptr<QPdfWriter> writer_;
  std::unique_ptr<QPainter> painter_;
  std::vector<PageModel> pending_;
  SheetLayout layout_;
  int cards_ = 0;
  int sheets_ = 0;
  bool failed_ = false;
};

}  // namespace zentio::report
