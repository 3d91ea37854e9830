/*
 * Chooses the engine from the form of the database URL, for opening and for probing, and supplies
 * the default way of streaming a result: run the whole query, then replay its rows into the sink.
 */
#include "engines/database.h"

#include "engines/sqlite_database_p.h"
#include "engines/sqlite_files.h"

namespace zentio::server {

std::unique_ptr<Database> Database::open(const QString& url) {
  if (url.startsWith(u"sqlite:")) {
    const QString path = url.mid(7);
    if (path.isEmpty()) throw SqlError(QStringLiteral("The SQLite URL names no file"), QString());
    // Failures here are rethrown as SqlError, the type the other refusals in this function use;
    // there is no statement to report.
    try {
      restrictSqliteFiles(path);
    } catch (const std::runtime_error& e) {
      throw SqlError(QString::fromUtf8(e.what()), QString());
    }
    return openSqliteDatabase(path);
  }
  if (url.startsWith(u"postgresql://") || url.startsWith(u"postgres://")) return openPostgresDatabase(url);
  throw SqlError(QStringLiteral("Unknown database URL (expected sqlite:PATH or postgresql://...)"), QString());
}

bool probeDatabase(const QString& url, const QString& serverTable) {
  const QString sqlite = sqlitePathOf(url);
  // An empty path means the URL is not SQLite's, so any other URL goes to the PostgreSQL probe.
  return sqlite.isEmpty() ? probePostgresDatabase(url, serverTable) : probeSqliteDatabase(sqlite, serverTable);
}

void feed(const QueryResult& result, RowSink& sink) {
  for (const auto& row : result.rows) {
    sink.beginRow();
    for (const db::Variant& v : row) {
      if (v.isNull()) {
        sink.null();
      } else {
        sink.variant(v);
      }
    }
    sink.endRow();
  }
  sink.columns(result.columns);
}

void Connection::queryInto(const QString& sql, const std::vector<Param>& params, RowSink& sink) {
  feed(query(sql, params), sink);
}

}  // namespace zentio::server
