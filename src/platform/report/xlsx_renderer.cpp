/*
 * Lays the text boxes out in two passes: their edges are first reduced to sorted sets, then the
 * boxes look up their cells by the same rounded edges. Columns are gathered over all pages before
 * anything is written, while rows are numbered page by page on top of a running base. Both passes
 * must round through grid, since the lookups use at(), which throws on an edge that was not
 * gathered.
 */
#include "report/xlsx_renderer.h"

#include <xlsxwriter.h>

#include <QFont>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace zentio::report {

namespace {

// Boxes within half a millimetre of each other line up.
long grid(double mm) {
  // Rounds to half-millimetre steps: 10.2 mm gives 20 and 10.3 mm gives 21.
  return std::lround(mm * 2);
}

}  // namespace

bool writeXlsx(const Document& document, const QString& fileName, const QString& sheetName) {
  std::set<long> columns;
  for (const PageModel& page : document.pages)
    for (const Box& box : page.boxes)
      if (const auto* text = std::get_if<TextBox>(&box)) columns.insert(grid(text->rect.left()));
  std::map<long, lxw_col_t> columnOf;
  // size() is read before the insertion, so sorted edges 20, 60 and 90 get columns 0, 1 and 2.
  for (long left : columns) columnOf.emplace(left, static_cast<lxw_col_t>(columnOf.size()));

  const QByteArray path = fileName.toLocal8Bit();
  lxw_workbook* workbook = workbook_new(path.constData());
  if (!workbook) return false;
  const QByteArray sheet = sheetName.toUtf8();
  lxw_worksheet* worksheet = workbook_add_worksheet(workbook, sheet.constData());
  lxw_format* bold = workbook_add_format(workbook);
  format_set_bold(bold);
  format_set_text_wrap(bold);
  lxw_format* plain = workbook_add_format(workbook);
  format_set_text_wrap(plain);

  // Column widths follow the distance to the next column (about 2 mm per character).
  std::vector<long> lefts(columns.begin(), columns.end());
  // Edges 20 and 60 are 20 mm apart and give 10 characters. The last column has no neighbour and
  // keeps the default width.
  for (std::size_t i = 0; i + 1 < lefts.size(); ++i)
    worksheet_set_column(worksheet, static_cast<lxw_col_t>(i), static_cast<lxw_col_t>(i),
                         std::max(2.0, (lefts[i + 1] - lefts[i]) / 2.0 / 2.0), nullptr);

  lxw_row_t rowBase = 0;
  for (const PageModel& page : document.pages) {
    std::set<long> rows;
    for (const Box& box : page.boxes)
      if (const auto* text = std::get_if<TextBox>(&box); text && text->text) rows.insert(grid(text->rect.top()));
    std::map<long, lxw_row_t> rowOf;
    for (long top : rows) rowOf.emplace(top, static_cast<lxw_row_t>(rowOf.size()));
    for (const Box& box : page.boxes) {
      const auto* text = std::get_if<TextBox>(&box);
      // The same test as when rows was filled, so at() below finds the row.
      if (!text || !text->text) continue;
      const QByteArray value = text->lines().join(u'\n').toUtf8();
      const bool isBold = text->text->layout().font().bold();
      worksheet_write_string(worksheet, rowBase + rowOf.at(grid(text->rect.top())),
                             columnOf.at(grid(text->rect.left())), value.constData(), isBold ? bold : plain);
    }
    rowBase += static_cast<lxw_row_t>(rows.size());
  }
  return workbook_close(workbook) == LXW_NO_ERROR;
}

}  // namespace zentio::report
