#pragma once

// The export log: RegistrarExportacion(kind, fields, record count, company) records one export of the session's
// program in ZN_EXPOR before the client writes its file, after checking that the user may export there: an
// access grant on the program in that company with the consult right, and for the spreadsheet and database-file
// exports the print right as well. The client writes nothing unless the row was recorded.

#include "methods/method_registry.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace zentio::server {

void registerExportLogMethods(MethodRegistry& registry);

// One recorded export, as zentioctl lists them.
struct ExportLogEntry {
  QDateTime when;
  QString user;
  QString program;
  std::int16_t company = 0;
  QString kind;
  QString fields;
  std::int64_t rows = 0;
  QString computer;
};

// The recorded exports from `since` on (invalid: all), oldest first; of one user when `user` is given.
std::vector<ExportLogEntry> readExportLog(Connection& connection, const QDateTime& since, const QString& user);

}  // namespace zentio::server
