#pragma once

// Every export is recorded on the server before a file is written: who exported what from which program and
// company, which fields and how many records. The server decides whether the user may export; when it refuses or
// cannot record the export, nothing is written.

#include "data/appserverdispatch.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

namespace zentio::exporting {

// The kinds of export as the log records them.
inline constexpr const char* kKindSpreadsheet = "EXCEL";
inline constexpr const char* kKindText = "TEXTO";
inline constexpr const char* kKindXml = "XML";
inline constexpr const char* kKindDatabaseFile = "ACCESS";

// The server method that records an export: (kind, field names separated by commas, record count, company) -> 1.
inline constexpr const char* kExportLogMethod = "RegistrarExportacion";

struct ExportRecord {
  QString kind;
  QStringList fields;
  std::int64_t rows = 0;
  std::int16_t company = 0;
};

// The log a writer records through before it writes; unset, the writer refuses to export.
using ExportLog = std::function<void(const ExportRecord&)>;

// Records through the server's method. Raises EExportLogError when the server refuses or cannot be reached.
void recordOnServer(data::AppServerDispatch& server, const ExportRecord& record);
// The log over a server connection, as the forms install it.
ExportLog serverExportLog(data::AppServerDispatch& server);

class EExportLogError : public Exception {
 public:
  using Exception::Exception;
};

// Asks the log, raising EExportLogError when there is none.
void recordExport(const ExportLog& log, const ExportRecord& record);

}  // namespace zentio::exporting
