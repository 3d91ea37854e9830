#pragma once

// Spreadsheet export of the page model. Each page's text boxes become rows by their top edge and columns by
// their left edge (boxes that line up share a row or a column across the whole document), pages following one
// another on one sheet; a box's lines stay in one cell. Pictures and shapes are not exported.

#include "report/page_model.h"

#include <QString>

namespace zentio::report {

// False when the file cannot be written.
bool writeXlsx(const Document& document, const QString& fileName, const QString& sheetName = QStringLiteral("Reporte"));

}  // namespace zentio::report
