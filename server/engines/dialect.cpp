#include "engines/dialect.h"

#include "engines/database.h"
#include "engines/dialects_p.h"
#include "engines/sql_text.h"

namespace zentio::server {

QString Dialect::resolve(const QString& statement) const {
  return sql::resolveSections(statement, *this);
}

// The form both engines read (SQLite since 3.24).
QString Dialect::upsert(const QString& table, const QStringList& columns, const QStringList& values,
                        const QStringList& key) const {
  QStringList updates;
  updates.reserve(columns.size());
  for (const QString& column : columns) {
    if (!key.contains(column, Qt::CaseInsensitive)) updates << QStringLiteral("%1 = excluded.%1").arg(column);
  }
  const QString onConflict = updates.isEmpty() ? QStringLiteral("DO NOTHING")
                                               : QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", "));
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) %5")
      .arg(table, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), key.join(QStringLiteral(", ")),
           onConflict);
}

const Dialect& dialectOf(EngineKind engine) {
  return engine == EngineKind::Sqlite ? sqliteDialect() : postgresDialect();
}

}  // namespace zentio::server
