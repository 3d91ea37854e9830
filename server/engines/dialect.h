#pragma once

// What differs between the engines in the text of a statement: placeholders, the lexical forms a statement may use,
// column types, the forms of an upsert, a read-only transaction and a table lock, where the server's own tables
// live. Code above the drivers asks its database's dialect instead of asking which engine it runs on.

#include <QString>
#include <QStringList>

namespace zentio::server {

class Connection;
enum class EngineKind;

// The kinds of column the suite's tables are made of.
enum class ColumnKind { Text, Memo, SmallInt, Integer, BigInt, Float, DateTime, Blob };

// The forms of statement text an engine reads beyond the shared ones.
struct Lexicon {
  bool escapeStrings = false;   // E'...' with backslash escapes
  bool dollarQuotes = false;    // $tag$...$tag$
  bool bracketNames = false;    // [identifier]
  bool nestedComments = false;  // /* /* */ */
};

class Dialect {
 public:
  virtual ~Dialect() = default;

  // The engine word of the login answer: "SQLITE" or "PG".
  virtual QString word() const = 0;
  // true when "{IF WORD}" names this engine.
  virtual bool isNamedBy(const QString& word) const = 0;
  virtual Lexicon lexicon() const = 0;
  // The statement with its "{IF WORD}...{FI}" sections resolved for this engine.
  QString resolve(const QString& statement) const;
  // The placeholder of a parameter slot, counted from 0: "?1", "$1".
  virtual QString placeholder(int slot) const = 0;

  // The column type of a kind; size: characters, for Text.
  virtual QString columnType(ColumnKind kind, int size) const = 0;
  // What a column adds so that the engine refuses what the column's type refuses on the other (SQLite keeps any
  // value in any column); empty when the type does it.
  virtual QString columnCheck(const QString& column, ColumnKind kind, int size) const = 0;
  // false when a column stores whatever it is given: the server then checks a text against the column's type.
  virtual bool typesValues() const = 0;
  // true when an alias after the table of an UPDATE or DELETE needs "AS".
  virtual bool aliasNeedsAs() const = 0;

  // An INSERT of `values` (expressions, one per column) into `columns` that, when a row with the same `key`
  // exists, sets that row's other columns instead.
  virtual QString upsert(const QString& table, const QStringList& columns, const QStringList& values,
                         const QStringList& key) const;
  // The start of a transaction: a writing one holds the writer from its start (SQLite) or from its first write.
  virtual QString begin(bool readOnly) const = 0;
  // The statement that makes the connection's following statements (or transactions) read-only, or not.
  virtual QString readOnly(bool on) const = 0;
  // The setting that limits the time of a statement, set for the transaction; empty when the engine has none and
  // the driver ends a statement past its deadline itself (SQLite: its progress handler).
  virtual QString timeLimitSetting() const = 0;
  // The statement that makes every other writer of `table` wait for this transaction; empty when the start of a
  // writing transaction does so already.
  virtual QString lockTable(const QString& table) const = 0;
  // The schema of the server's own tables, out of the client role's sight; empty when the engine keeps every
  // table in one place (SQLite's one file).
  virtual QString serverSchema() const = 0;

  // The name of the database the connection reads, for the login answer: its file's name, or its name.
  virtual QString databaseName(Connection& connection) const = 0;
};

// The dialect of an engine.
const Dialect& dialectOf(EngineKind engine);

}  // namespace zentio::server
