#include "auth/table_access.h"

#include "schema/table_def.h"

namespace zentio::server {

const QSet<QString>& clientReadTables() {
  static const QSet<QString> tables = [] {
    QSet<QString> names;
    for (const schema::TableDef& table : schema::suiteTables()) names.insert(table.name.toUpper());
    for (const schema::TableDef& table : schema::serverTables()) names.remove(table.name.toUpper());
    return names;
  }();
  return tables;
}

QSet<QString> programWriteTables(const QString& program) {
  QSet<QString> tables = {
      QStringLiteral("GN_LOGBO"),  // the change log
      QStringLiteral("GN_NOTAS"),  // notes, their files and their contents
      QStringLiteral("GN_NFILE"), QStringLiteral("GN_CONOT"),
      QStringLiteral("GN_DREPO"),  // report, document and graph definitions
      QStringLiteral("GN_CWORD"), QStringLiteral("GN_DGRAF"),
  };
  // The card-request program keeps its requests.
  if (program.trimmed().compare(QLatin1String("ZNmVorel"), Qt::CaseInsensitive) == 0) {
    tables.insert(QStringLiteral("NM_VOREL"));
  }
  return tables;
}

}  // namespace zentio::server
