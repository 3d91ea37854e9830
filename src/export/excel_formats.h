#pragma once

// The spreadsheet column format of an exported field, from its type and display format. Number formats are
// written in the file's own invariant form ("#,##0.00": "," groups thousands and "." marks decimals whatever
// the locale, the spreadsheet shows them in the reader's); date and time formats are translated from the suite's
// letters (d, m, y, h, n, s, ampm) to the spreadsheet's codes.

#include "db/field.h"

#include <QString>

namespace zentio::exporting {

// The currency decimals and symbol of the suite's regional settings.
inline constexpr int kCurrencyDecimals = 2;

// "@" for text; number, date and time formats as above; empty for a column left in the general format.
// firstRecordHasTime: a date-time column whose first record carries a time shows the time too.
QString columnFormat(const db::Field& field, bool firstRecordHasTime);
// A suite date/time pattern as spreadsheet codes: "dd/mm/yyyy hh:nn" gives "dd/mm/yyyy hh:mm"; an AMPM or
// AM/PM suffix becomes " AM/PM".
QString spreadsheetDateFormat(const QString& pattern);
// Identification columns keep their digits without grouping.
bool isIdentificationField(const db::Field& field);

}  // namespace zentio::exporting
