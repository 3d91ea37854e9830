#pragma once

// Which fields of a dataset a user may export: the audit fields and a hidden contract-case field stay with the
// user types that keep the records ("C" and "D"), hidden and binary fields are never offered.

#include "db/dataset.h"

#include <QString>

#include <vector>

namespace zentio::exporting {

enum class ExportTarget { Spreadsheet, DatabaseFile };

// The field may be exported at all by a user of the type: any field for types other than "C" and "D"; for them
// none of ACT_USUA, ACT_HORA, ACT_ESTA and no hidden CAS_CONT.
bool eligibleForUser(const db::Field& field, const QString& userType);
// Binary fields cannot go into a spreadsheet.
bool isBinaryField(const db::Field& field);
// The fields the selection dialog offers, in dataset order: eligible, visible and not binary; the database file
// takes data fields only (no calculated or lookup fields).
std::vector<db::Field*> offeredFields(const db::DataSet& dataSet, const QString& userType, ExportTarget target);
// The fields of the text export: the data fields; an auditor gets all of them, other users none of the audit
// fields ACT_USUA, ACT_HORA and ACT_ESTA.
std::vector<db::Field*> textExportFields(const db::DataSet& dataSet, bool auditor);
// The field names, in order, as the export log and the writers take them.
QStringList fieldNames(const std::vector<db::Field*>& fields);

}  // namespace zentio::exporting
