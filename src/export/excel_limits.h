#pragma once

// The spreadsheet program's limits by version, and its letter names of columns.

#include <QString>

namespace zentio::exporting {

struct ExcelLimits {
  int maxRows = 0;
  int maxColumns = 0;
  int maxStringLength = 0;
};

// No spreadsheet program is installed here: the version the writer assumes, with the larger limits.
inline constexpr int kNoSpreadsheetVersion = 99;

// Up to 11: 65536 rows, 256 columns, 910 characters (version 9: 99999); above 11: 1048576, 16384, 99999.
ExcelLimits limitsForVersion(int version);

// Column n (from 1) as letters: 1 is A, 26 Z, 27 AA, 28 AB. Above maxColumns raises "El número máximo de
// columnas (N) ha sido alcanzado.".
QString columnLetters(int column, int maxColumns);

}  // namespace zentio::exporting
