#pragma once

// The master form's "Texto" and "XML" exports: one line per record of the fields' texts joined by tabs, and the
// client dataset's own XML data packet. Each records the export on the server before it writes.

#include "db/client_dataset.h"
#include "export/export_log.h"
#include "export/export_prompts.h"

#include <QString>

namespace zentio::exporting {

// Asks for a .txt file; writes one line per record with the fields' texts separated by tabs (an empty value
// leaves two tabs in a row). The cursor comes back to where it was.
void exportText(db::DataSet& dataSet, bool auditor, const ExportPrompts& prompts, const ExportLog& log,
                std::int16_t company);
// The lines alone, for a chosen file.
void writeTextFile(db::DataSet& dataSet, const std::vector<db::Field*>& fields, const QString& fileName);

// Asks for a .xml file; writes the dataset's records as its XML data packet.
void exportXml(db::ClientDataSet& dataSet, const ExportPrompts& prompts, const ExportLog& log, std::int16_t company);

}  // namespace zentio::exporting
