/*
 * Writes one TableDef as a CREATE TABLE statement, leaving column types and checks to the engine's
 * Dialect.
 */
#include "schema/table_def.h"

namespace zentio::server::schema {

QString createTableSql(const TableDef& table, EngineKind engine) {
  const Dialect& dialect = dialectOf(engine);
  QStringList parts;
  for (const ColumnDef& column : table.columns) {
    QString line = column.name + QLatin1Char(' ') + dialect.columnType(column.type, column.size);
    // Key columns get NOT NULL even when their definition does not ask for it, because SQLite
    // otherwise accepts nulls in most primary keys.
    if (column.notNull || table.primaryKey.contains(column.name)) line += QStringLiteral(" NOT NULL");
    const QString check = dialect.columnCheck(column.name, column.type, column.size);
    if (!check.isEmpty()) line += QLatin1Char(' ') + check;
    parts << line;
  }
  if (!table.primaryKey.isEmpty()) parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(", "));
  return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)").arg(table.name, parts.join(",\n  "));
}

}  // namespace zentio::server::schema
