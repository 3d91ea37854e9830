/*
 * Sends an export record to the server in one call; a failed call or an answer other than 1
 * becomes EExportLogError, so a writer that records first stops before it touches a file.
 */
#include "export/export_log.h"

#include <exception>

namespace zentio::exporting {

namespace {

const QString kRefused =
    QStringLiteral("No fue posible registrar la exportación en el servidor: %1\nNo se exportó ningún registro.");

}  // namespace

void recordOnServer(data::AppServerDispatch& server, const ExportRecord& record) {
  std::vector<db::Variant> args = {db::Variant(record.kind), db::Variant(record.fields.join(QLatin1Char(','))),
                                   db::Variant(record.rows), db::Variant(record.company)};
  db::Variant answer;
  try {
    answer = server.call(QString::fromLatin1(kExportLogMethod), args);
  } catch (const Exception& e) {
    throw EExportLogError(kRefused.arg(e.message()));
  } catch (const std::exception& e) {
    throw EExportLogError(kRefused.arg(QString::fromUtf8(e.what())));
  }
  // Null is tested before toInt and counts as a refusal, as 0 or 2 does.
  if (answer.isEmptyOrNull() || answer.toInt() != 1) throw EExportLogError(kRefused.arg(answer.toDisplayString()));
}

ExportLog serverExportLog(data::AppServerDispatch& server) {
  // The closure holds a reference, so the server object must outlive every copy of the log.
  return [&server](const ExportRecord& record) { recordOnServer(server, record); };
}

void recordExport(const ExportLog& log, const ExportRecord& record) {
  if (!log) throw EExportLogError(kRefused.arg(QStringLiteral("no hay un registro de exportaciones")));
  log(record);
}

}  // namespace zentio::exporting
