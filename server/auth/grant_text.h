#pragma once

#include <QString>

namespace zentio::server {

// The rights flags of a grant, in the order of the login's permission string:
//   1 edit, 2 insert, 3 delete, 4 consult, 5 print/reports/export, 6 group update record by record,
//   7 general group update, 8 group delete record by record, 9 general group delete.
inline constexpr int kRightsFlagCount = 9;

// Reads a grant as an administrator writes it and returns the nine "S"/"N" flags. Accepted: up to nine "S"/"N"
// characters (missing ones are "N"), or a comma list of the words edit, insert, delete, consult, print,
// update-record, update-all, delete-record, delete-all, or "all" / "none". Anything else throws
// std::invalid_argument naming what was not understood.
QString parseGrantText(const QString& text);

}  // namespace zentio::server
