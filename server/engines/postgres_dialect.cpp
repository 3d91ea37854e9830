/*
 * Answers the Dialect interface's questions about SQL wording and syntax the way PostgreSQL needs
 * them answered. The class keeps no state, so a single const instance serves every caller of
 * postgresDialect(). The methods mostly return text or flags for the caller to use; databaseName
 * is the exception, as it runs a query on the connection it is given.
 */
#include "engines/database.h"
#include "engines/dialects_p.h"
#include "engines/postgres_names.h"

namespace zentio::server {

namespace {

class PostgresDialect : public Dialect {
 public:
  QString word() const override { return QStringLiteral("PG"); }
  // The comparison is exact, so the word must arrive in upper case, as resolveSections delivers
  // it.
  bool isNamedBy(const QString& word) const override {
    return word == u"PG" || word == u"POSTGRES" || word == u"POSTGRESQL";
  }
  Lexicon lexicon() const override {
    return {.escapeStrings = true, .dollarQuotes = true, .bracketNames = false, .nestedComments = true};
  }
  // Slots count from 0 but PostgreSQL numbers its parameters from 1, so slot 0 becomes "$1".
  QString placeholder(int slot) const override { return QLatin1Char('$') + QString::number(slot + 1); }

  // Only Text uses size: Text with 40 gives VARCHAR(40), while a Memo of the same size is plain
  // TEXT.
  QString columnType(ColumnKind kind, int size) const override {
    switch (kind) {
      case ColumnKind::Text: return QStringLiteral("VARCHAR(%1)").arg(size);
      case ColumnKind::Memo: return QStringLiteral("TEXT");
      case ColumnKind::SmallInt: return QStringLiteral("SMALLINT");
      case ColumnKind::Integer: return QStringLiteral("INTEGER");
      case ColumnKind::BigInt: return QStringLiteral("BIGINT");
      case ColumnKind::Float: return QStringLiteral("DOUBLE PRECISION");
      case ColumnKind::DateTime: return QStringLiteral("TIMESTAMP");
      case ColumnKind::Blob: return QStringLiteral("BYTEA");
    }
    return {};
  }
  QString columnCheck(const QString& column, ColumnKind kind, int size) const override {
    (void)column;
    (void)kind;
    (void)size;
    return {};
  }
  bool typesValues() const override { return true; }
  bool aliasNeedsAs() const override { return false; }

  QString begin(bool readOnly) const override {
    return readOnly ? QStringLiteral("BEGIN READ ONLY") : QStringLiteral("BEGIN");
  }
  // A session characteristic: it takes effect from the next transaction on.
  QString readOnly(bool on) const override {
    return on ? QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY")
              : QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE");
  }
  QString timeLimitSetting() const override { return QStringLiteral("statement_timeout"); }
  // EXCLUSIVE mode still lets plain SELECTs read the table while it blocks writers. PostgreSQL
  // holds the lock until the transaction ends.
  QString lockTable(const QString& table) const override {
    return QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(table);
  }
  QString serverSchema() const override { return QString::fromLatin1(kPgServerSchema); }

  QString databaseName(Connection& connection) const override {
    const QueryResult result = connection.query(QStringLiteral("SELECT current_database()"));
    return result.rows.empty() ? QString() : result.rows.front().front().toString();
  }
};

}  // namespace

// The local static is built on the first call, once even when threads race for it.
const Dialect& postgresDialect() {
  static const PostgresDialect dialect;
  return dialect;
}

}  // namespace zentio::server
