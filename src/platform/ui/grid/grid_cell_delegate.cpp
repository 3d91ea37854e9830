#include "ui/grid/grid_cell_delegate.h"

#include "ui/grid/tzentiodbgrid.h"

namespace zentio::ui {

GridCellDelegate::GridCellDelegate(TZentioDBgrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

void GridCellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  const TZentioDBgrid::CellColors colors = grid_.cellColors(index.row(), index.column());
  // The focus row is the grid's only highlight: the style's selection painting stays off.
  option->state &= ~QStyle::State_Selected;
  option->backgroundBrush = colors.background;
  // Touching the palette copies it; most cells keep its text colour.
  if (option->palette.color(QPalette::Text) != colors.text) option->palette.setColor(QPalette::Text, colors.text);
  if (option->palette.color(QPalette::HighlightedText) != colors.text)
    option->palette.setColor(QPalette::HighlightedText, colors.text);
}

}  // namespace zentio::ui
