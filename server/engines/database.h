#pragma once

// The server's view of its database: one interface over SQLite and PostgreSQL. Statements reaching this layer
// have their engine-conditional sections resolved already; parameters are written ":NAME" and bound typed.

#include "db/field_type.h"
#include "db/variant.h"
#include "engines/client_policy.h"
#include "engines/dialect.h"
#include "wire/query_result.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zentio::server {

enum class EngineKind { Sqlite, Postgres };

// A statement the database refused: the database's own message and the statement as run.
class SqlError : public std::runtime_error {
 public:
  SqlError(QString message, QString statement)
      : std::runtime_error(message.toStdString()), message_(std::move(message)), statement_(std::move(statement)) {}
  const QString& message() const { return message_; }
  const QString& statement() const { return statement_; }

 private:
  QString message_;
  QString statement_;
};

// Takes a result value by value as the engine reads it, so a large read reaches the reply without an
// intermediate copy. Each row is beginRow, one call per column, endRow; the columns, whose types and sizes the
// values may still decide, come last.
class RowSink {
 public:
  virtual ~RowSink() = default;
  virtual void beginRow() = 0;
  virtual void endRow() = 0;
  virtual void null() = 0;
  virtual void boolean(bool value) = 0;
  virtual void int16(std::int16_t value) = 0;
  virtual void int32(std::int32_t value) = 0;
  virtual void int64(std::int64_t value) = 0;
  virtual void real(double value) = 0;
  virtual void text(const char* utf8, std::size_t size) = 0;  // valid UTF-8
  virtual void bytes(const char* data, std::size_t size) = 0;
  // Wall-clock milliseconds since 1970-01-01 counted from the calendar alone, as the wire carries them.
  virtual void dateTime(std::int64_t wallClockMsecs) = 0;
  virtual void variant(const db::Variant& value) = 0;  // the kinds above have their own calls
  virtual void columns(std::vector<ColumnInfo> columns) = 0;
};

// Hands every value of a result to a sink, in the order a streaming read gives them.
void feed(const QueryResult& result, RowSink& sink);

class Connection {
 public:
  virtual ~Connection() = default;
  virtual QueryResult query(const QString& sql, const std::vector<Param>& params = {}) = 0;
  // Returns the number of rows changed.
  virtual std::int64_t execute(const QString& sql, const std::vector<Param>& params = {}) = 0;
  virtual void begin() = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
  // Runs the following statements of this connection read-only until set back (reads of client statements).
  virtual void setReadOnly(bool readOnly) = 0;
  // Primary-key columns of a table, upper case, in key order; empty when the table has none or is unknown.
  virtual QStringList primaryKey(const QString& table) = 0;
  // Runs an INSERT of one row into `table` and reads that row back as stored, with the column defaults and the
  // triggers' values, in the same transaction: the values a client needs to address the row later.
  virtual QueryResult insertReturning(const QString& table, const QString& insertSql,
                                      const std::vector<Param>& params) = 0;
  // query() value by value into a sink; the same values, types and column metadata. By default it runs query().
  virtual void queryInto(const QString& sql, const std::vector<Param>& params, RowSink& sink);
  // The statements run from now on are a client's, each enforced under `policy` by the engine (see
  // client_policy.h) and throwing StatementDenied or StatementTimedOut; nullptr: the server's own statements
  // again. The policy stays the caller's until cleared.
  virtual void setClientPolicy(const ClientPolicy* policy) = 0;
  // How this connection's engine writes what differs between the engines.
  virtual const Dialect& dialect() const = 0;
  // From beginRowImages until endRowImages, every row of `tables` (upper case) that a client statement of this
  // connection updates or deletes is kept as it was in the server's ZN_IMAGE under `change`, in the statement's
  // own transaction, for the change to be undone: SQLite from its pre-update hook, PostgreSQL by each table's
  // row trigger. endRowImages returns the number of rows kept and fails when one could not be kept.
  virtual void beginRowImages(const QString& change, const QSet<QString>& tables) = 0;
  virtual std::int64_t endRowImages() = 0;
};

// Runs a client's statements under a policy for the scope's lifetime.
class ClientStatementScope {
 public:
  ClientStatementScope(Connection& connection, const ClientPolicy& policy) : connection_(connection) {
    connection_.setClientPolicy(&policy);
  }
  ~ClientStatementScope() {
    try {
      connection_.setClientPolicy(nullptr);
    } catch (...) {
    }
  }
  ClientStatementScope(const ClientStatementScope&) = delete;
  ClientStatementScope& operator=(const ClientStatementScope&) = delete;

 private:
  Connection& connection_;
};

// Rolls back unless committed.
class Transaction {
 public:
  explicit Transaction(Connection& connection) : connection_(connection) { connection_.begin(); }
  ~Transaction() {
    if (!done_) {
      try {
        connection_.rollback();
      } catch (...) {
      }
    }
  }
  void commit() {
    connection_.commit();
    done_ = true;
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

 private:
  Connection& connection_;
  bool done_ = false;
};

// Whether the database at `url` ("sqlite:PATH" or "postgresql://...") answers a read of the server's own table
// `serverTable`, found where the engine keeps the server's tables, on a connection of its own opened without
// creating anything (the pool's connections may outlive a database gone away, or never return to one that came
// back). Never throws.
bool probeDatabase(const QString& url, const QString& serverTable);

// Announcements heard until the object is destroyed.
class ChangeWatch {
 public:
  virtual ~ChangeWatch() = default;
};

class Database {
 public:
  virtual ~Database() = default;
  // "sqlite:PATH" or a "postgresql://" URL.
  static std::unique_ptr<Database> open(const QString& url);
  virtual EngineKind kind() const = 0;
  const Dialect& dialect() const { return dialectOf(kind()); }
  // The engine word of the login answer: "SQLITE" or "PG".
  QString engineWord() const { return dialect().word(); }
  // A connection for the calling thread's use until the pointer is released (pooled where the engine allows).
  virtual std::shared_ptr<Connection> acquire() = 0;
  // The same, for the server's own short work that must answer while clients' statements hold the pool (connect,
  // login, disconnect): engines with a bounded pool keep a few connections for it.
  virtual std::shared_ptr<Connection> acquireReserved() { return acquire(); }
  // Throws std::runtime_error when the server must not serve clients on this database (PostgreSQL: a superuser
  // connection, unless allowed for tests, or no client role).
  virtual void checkServable(bool allowSuperuser) const { (void)allowSuperuser; }
  // true: the server is stopping, so every statement running now ends and new ones are refused; false: statements
  // run again (the server has stopped and its database is read by whoever still holds it).
  virtual void interrupt(bool stopping) = 0;
  // The longest a statement waits for another connection's lock before it fails (engines that wait on locks in
  // the server, SQLite); a client statement waits no longer than its own deadline either.
  virtual void setLockWait(std::chrono::milliseconds wait) { (void)wait; }
  // Calls `onNotice` (on a thread of its own) with the payload of every announcement on `channel` the database
  // makes (PostgreSQL's NOTIFY), until the watch is destroyed. An announcement made while the watch had lost its
  // connection is missed. Engines without announcements give nullptr.
  virtual std::unique_ptr<ChangeWatch> watch(const QString& channel,
                                             const std::function<void(const QByteArray&)>& onNotice) {
    (void)channel;
    (void)onNotice;
    return nullptr;
  }
};

}  // namespace zentio::server
