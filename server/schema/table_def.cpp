#include "schema/table_def.h"

namespace zentio::server::schema {

namespace {

QString columnType(const ColumnDef& column, EngineKind engine) {
  const bool pg = engine == EngineKind::Postgres;
  switch (column.type) {
    case ColType::Text: return QStringLiteral("VARCHAR(%1)").arg(column.size);
    case ColType::Memo: return QStringLiteral("TEXT");
    case ColType::SmallInt: return QStringLiteral("SMALLINT");
    case ColType::Integer: return QStringLiteral("INTEGER");
    case ColType::BigInt: return QStringLiteral("BIGINT");
    // NUMERIC affinity on SQLite keeps whole numbers as integers, so they read and compare as the suite
    // writes them ("900", not "900.0").
    case ColType::Float: return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("NUMERIC");
    case ColType::DateTime: return QStringLiteral("TIMESTAMP");
    case ColType::Blob: return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
  }
  return {};
}

// SQLite keeps any value in any column; these checks make it refuse what PostgreSQL refuses by type.
QString sqliteCheck(const ColumnDef& column) {
  const QString& n = column.name;
  switch (column.type) {
    case ColType::Text: return QStringLiteral("CHECK (%1 IS NULL OR length(%1) <= %2)").arg(n).arg(column.size);
    case ColType::SmallInt:
      return QStringLiteral("CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN -32768 AND 32767))").arg(n);
    case ColType::Integer:
      return QStringLiteral("CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN -2147483648 AND 2147483647))")
          .arg(n);
    case ColType::BigInt: return QStringLiteral("CHECK (%1 IS NULL OR typeof(%1) = 'integer')").arg(n);
    case ColType::Float: return QStringLiteral("CHECK (%1 IS NULL OR typeof(%1) IN ('real', 'integer'))").arg(n);
    case ColType::Memo:
    case ColType::DateTime:
    case ColType::Blob: return {};
  }
  return {};
}

}  // namespace

QString createTableSql(const TableDef& table, EngineKind engine) {
  QStringList parts;
  for (const ColumnDef& column : table.columns) {
    QString line = column.name + QLatin1Char(' ') + columnType(column, engine);
    if (column.notNull || table.primaryKey.contains(column.name)) line += QStringLiteral(" NOT NULL");
    if (engine == EngineKind::Sqlite) {
      const QString check = sqliteCheck(column);
      if (!check.isEmpty()) line += QLatin1Char(' ') + check;
    }
    parts << line;
  }
  if (!table.primaryKey.isEmpty()) parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(", "));
  return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n  %2\n)").arg(table.name, parts.join(",\n  "));
}

}  // namespace zentio::server::schema
