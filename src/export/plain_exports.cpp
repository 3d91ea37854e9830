/*
 * Writes a dataset as tab-separated text or as its XML packet. Both exports ask for the file,
 * switch the hourglass on, record the export and only then write. A cancelled question ends before
 * anything is recorded, and an exception from the log ends the export with no file opened.
 */
#include "export/plain_exports.h"

#include "db/data_packet_xml.h"
#include "export/export_fields.h"
#include "util/exceptions.h"
#include "util/scope_exit.h"

#include <QSaveFile>

namespace zentio::exporting {

namespace {

std::optional<QString> askFile(const ExportPrompts& prompts, const QString& extension, const QString& filter) {
  if (!prompts.saveFile) return std::nullopt;
  std::optional<QString> chosen = prompts.saveFile({QString(), filter, extension});
  // An empty name counts as a cancelled dialog, so callers test only the optional.
  if (chosen && chosen->isEmpty()) return std::nullopt;
  return chosen;
}

}  // namespace

void writeTextFile(db::DataSet& dataSet, const std::vector<db::Field*>& fields, const QString& fileName) {
  // QSaveFile writes to a temporary file, so an exception before commit leaves an earlier file of
  // that name as it was.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    throw Exception(QStringLiteral("No fue posible escribir el archivo %1: %2").arg(fileName, file.errorString()));
  }
  dataSet.disableControls();
  util::ScopeExit enable([&dataSet] { dataSet.enableControls(); });
  {
    // Locals die in reverse order: the walk ends first, then the bookmark keeper, and both before
    // the controls are enabled again.
    db::BookmarkKeeper position(dataSet);
    db::DataSetWalk walk(dataSet);
    QStringList values;
    values.reserve(static_cast<qsizetype>(fields.size()));
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
      values.clear();
      for (const db::Field* field : fields) values << field->asString();
      file.write(values.join(QLatin1Char('\t')).toUtf8());
      file.write("\n");
    }
  }
  // The results of write are not tested above because QSaveFile remembers a failed write and
  // commit then returns false.
  if (!file.commit()) {
    throw Exception(QStringLiteral("No fue posible escribir el archivo %1: %2").arg(fileName, file.errorString()));
  }
}

void exportText(db::DataSet& dataSet, bool auditor, const ExportPrompts& prompts, const ExportLog& log,
                std::int16_t company) {
  const std::optional<QString> fileName = askFile(prompts, QStringLiteral("txt"), QStringLiteral("Texto|*.txt"));
  if (!fileName) return;
  if (prompts.hourglass) prompts.hourglass(true);
  // Runs on an exception from the log or the writer too, so the hourglass does not stay on.
  util::ScopeExit restore([&prompts] {
    if (prompts.hourglass) prompts.hourglass(false);
  });
  const std::vector<db::Field*> fields = textExportFields(dataSet, auditor);
  recordExport(log, {QString::fromLatin1(kKindText), fieldNames(fields), dataSet.recordCount(), company});
  writeTextFile(dataSet, fields, *fileName);
}

void exportXml(db::ClientDataSet& dataSet, const ExportPrompts& prompts, const ExportLog& log, std::int16_t company) {
  const std::optional<QString> fileName = askFile(prompts, QStringLiteral("xml"), QStringLiteral("Archivos XML|*.xml"));
  if (!fileName) return;
  if (prompts.hourglass) prompts.hourglass(true);
  util::ScopeExit restore([&prompts] {
    if (prompts.hourglass) prompts.hourglass(false);
  });
  QStringList names;
  names.reserve(static_cast<qsizetype>(dataSet.fieldDefs().size()));
  for (const db::FieldDef& def : dataSet.fieldDefs()) names << def.name;
  recordExport(log, {QString::fromLatin1(kKindXml), names, dataSet.recordCount(), company});
  db::saveToXmlFile(dataSet, *fileName);
}

}  // namespace zentio::exporting
