#pragma once

// Paints a grid cell on the colours the grid chooses for it (row banding, focus row, marker columns) instead of
// the style's selection colours, then the cell's text as usual. The banding and focus colours are the rows' own,
// which the grid paints once per row beneath the cells; a cell fills its own background only in a marker column.

#include <QStyledItemDelegate>

namespace zentio::ui {

class TZentioDBgrid;

class GridCellDelegate : public QStyledItemDelegate {
 public:
  explicit GridCellDelegate(TZentioDBgrid& grid);

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  TZentioDBgrid& grid_;
};

}  // namespace zentio::ui
