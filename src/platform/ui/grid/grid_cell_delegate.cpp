#include "ui/grid/grid_cell_delegate.h"

#include "ui/grid/tzentiodbgrid.h"

namespace zentio::ui {

GridCellDelegate::GridCellDelegate(TZentioDBgrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const TZentioDBgrid::CellColors colors = grid_.cellColors(index.row(), index.column());
  // The focus row is the grid's only highlight: the style's selection painting stays off. The view has already
  // painted a selected cell's panel in the selection colour, so that cell is filled again with its own.
  const bool selected = option->state & QStyle::State_Selected;
  option->state &= ~QStyle::State_Selected;
  // The row's own background is already under the other cells (see TZentioDBgrid::paintEvent).
  if (selected || !colors.rowBackground) option->backgroundBrush = colors.background;
  // Touching the palette copies it; most cells keep its text colour. With the selection state off the text is
  // drawn in the Text colour only, so the highlighted text colour is left alone.
  if (option->palette.color(QPalette::Text) != colors.text) option->palette.setColor(QPalette::Text, colors.text);
}

}  // namespace zentio::ui
