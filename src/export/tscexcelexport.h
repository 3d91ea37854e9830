#pragma once

// TscExcelExport: the spreadsheet writer the field-selection dialog drives. No spreadsheet program is automated
// on this platform, so the writer takes the file path: it asks for a file and writes the workbook itself
// (.xlsx, row by row in constant memory), with the header, the column formats of the fields and their values.

#include "db/dataset.h"
#include "export/excel_limits.h"
#include "export/export_log.h"
#include "export/export_prompts.h"

#include <QString>
#include <QStringList>

namespace zentio::exporting {

class TscExcelExport {
 public:
  // Memo values are cut to their first characters.
  static constexpr int kMemoLength = 30000;
  // The file format holds at most this many characters in one cell.
  static constexpr int kCellTextLimit = 32767;

  db::DataSet* Dataset = nullptr;
  QStringList Campos;
  QString FileName;
  QString WorkSheetTitle;
  bool ShowExcelAfterExport = false;
  // The detected version and its limits; without a spreadsheet program the version is 99.
  int version() const { return version_; }
  void setVersion(int version);
  const ExcelLimits& limits() const { return limits_; }
  bool installed() const { return false; }

  ExportPrompts Prompts;
  ExportLog Log;
  std::int16_t Company = 0;

  // Raises the Part's messages; a cancelled file dialog exports nothing.
  void ExportDataSet();
  // The name the worksheet gets.
  QString sheetName() const;

 private:
  void checkDataSet() const;
  void writeWorkbook(const QString& fileName, const std::vector<db::Field*>& fields);

  int version_ = kNoSpreadsheetVersion;
  ExcelLimits limits_ = limitsForVersion(kNoSpreadsheetVersion);
};

}  // namespace zentio::exporting
