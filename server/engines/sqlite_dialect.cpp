#include "engines/database.h"
#include "engines/dialects_p.h"

#include <QFileInfo>

namespace zentio::server {

namespace {

class SqliteDialect : public Dialect {
 public:
  QString word() const override { return QStringLiteral("SQLITE"); }
  bool isNamedBy(const QString& word) const override { return word == u"SQLITE"; }
  Lexicon lexicon() const override {
    return {.escapeStrings = false, .dollarQuotes = false, .bracketNames = true, .nestedComments = false};
  }
  QString placeholder(int slot) const override { return QLatin1Char('?') + QString::number(slot + 1); }

  QString columnType(ColumnKind kind, int size) const override {
    switch (kind) {
      case ColumnKind::Text: return QStringLiteral("VARCHAR(%1)").arg(size);
      case ColumnKind::Memo: return QStringLiteral("TEXT");
      case ColumnKind::SmallInt: return QStringLiteral("SMALLINT");
      case ColumnKind::Integer: return QStringLiteral("INTEGER");
      case ColumnKind::BigInt: return QStringLiteral("BIGINT");
      // NUMERIC affinity keeps whole numbers as integers, so they read and compare as the suite writes them
      // ("900", not "900.0").
      case ColumnKind::Float: return QStringLiteral("NUMERIC");
      case ColumnKind::DateTime: return QStringLiteral("TIMESTAMP");
      case ColumnKind::Blob: return QStringLiteral("BLOB");
    }
    return {};
  }

  // SQLite keeps any value in any column; these checks make it refuse what PostgreSQL refuses by type.
  QString columnCheck(const QString& n, ColumnKind kind, int size) const override {
    switch (kind) {
      case ColumnKind::Text: return QStringLiteral("CHECK (%1 IS NULL OR length(%1) <= %2)").arg(n).arg(size);
      case ColumnKind::SmallInt:
        return QStringLiteral("CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN -32768 AND 32767))").arg(n);
      case ColumnKind::Integer:
        return QStringLiteral(
                   "CHECK (%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN -2147483648 AND 2147483647))")
            .arg(n);
      case ColumnKind::BigInt: return QStringLiteral("CHECK (%1 IS NULL OR typeof(%1) = 'integer')").arg(n);
      case ColumnKind::Float: return QStringLiteral("CHECK (%1 IS NULL OR typeof(%1) IN ('real', 'integer'))").arg(n);
      case ColumnKind::Memo:
      case ColumnKind::DateTime:
      case ColumnKind::Blob: return {};
    }
    return {};
  }
  bool typesValues() const override { return false; }
  bool aliasNeedsAs() const override { return true; }

  // A writing transaction takes the one writer at its start, so that it never fails on upgrading a read later.
  QString begin(bool readOnly) const override {
    return readOnly ? QStringLiteral("BEGIN DEFERRED") : QStringLiteral("BEGIN IMMEDIATE");
  }
  QString readOnly(bool on) const override {
    return on ? QStringLiteral("PRAGMA query_only=ON") : QStringLiteral("PRAGMA query_only=OFF");
  }
  QString timeLimitSetting() const override { return {}; }
  QString lockTable(const QString& table) const override {
    (void)table;
    return {};
  }
  QString serverSchema() const override { return {}; }

  QString databaseName(Connection& connection) const override {
    const QueryResult result =
        connection.query(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"));
    // Only the file's name: the folder layout of the server is nobody's business.
    return result.rows.empty() ? QString() : QFileInfo(result.rows.front().front().toString()).fileName();
  }
};

}  // namespace

const Dialect& sqliteDialect() {
  static const SqliteDialect dialect;
  return dialect;
}

}  // namespace zentio::server
