/*
 * Decides which fields of a data set an export may use. offeredFields filters by user type,
 * visibility and data type, while textExportFields goes by the auditor flag alone and keeps hidden
 * and binary fields. Both return pointers to the data set's fields in their original order, so the
 * results must not outlive it.
 */
#include "export/export_fields.h"

namespace zentio::exporting {

namespace {

// Expects a name already in capitals; the callers convert it.
bool isAuditField(const QString& upperName) {
  return upperName == u"ACT_USUA" || upperName == u"ACT_HORA" || upperName == u"ACT_ESTA";
}

}  // namespace

// Only types C and D, compared in exact case, are restricted. They lose the audit fields, and
// CAS_CONT when it is hidden.
bool eligibleForUser(const db::Field& field, const QString& userType) {
  if (userType != u"C" && userType != u"D") return true;
  const QString name = field.fieldName().toUpper();
  return !isAuditField(name) && !(name == u"CAS_CONT" && !field.visible());
}

bool isBinaryField(const db::Field& field) {
  return field.dataType() == db::FieldType::Blob || field.dataType() == db::FieldType::Graphic;
}

std::vector<db::Field*> offeredFields(const db::DataSet& dataSet, const QString& userType, ExportTarget target) {
  std::vector<db::Field*> offered;
  offered.reserve(static_cast<std::size_t>(dataSet.fieldCount()));
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    db::Field& field = dataSet.field(i);
    if (!eligibleForUser(field, userType) || !field.visible() || isBinaryField(field)) continue;
    // Calculated and lookup fields are held back from a database file only; other targets still
    // offer them.
    if (target == ExportTarget::DatabaseFile && field.isCalculatedOrLookup()) continue;
    offered.push_back(&field);
  }
  return offered;
}

std::vector<db::Field*> textExportFields(const db::DataSet& dataSet, bool auditor) {
  std::vector<db::Field*> fields;
  fields.reserve(static_cast<std::size_t>(dataSet.fieldCount()));
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    db::Field& field = dataSet.field(i);
    if (field.isCalculatedOrLookup()) continue;
    // Compared without regard to case: the server answers column names in capitals, and an audit field must
    // not reach a user who is no auditor because of how its name was spelled.
    if (!auditor && isAuditField(field.fieldName().toUpper())) continue;
    fields.push_back(&field);
  }
  return fields;
}

QStringList fieldNames(const std::vector<db::Field*>& fields) {
  QStringList names;
  names.reserve(static_cast<qsizetype>(fields.size()));
  for (const db::Field* field : fields) names << field->fieldName();
  return names;
}

}  // namespace zentio::exporting
