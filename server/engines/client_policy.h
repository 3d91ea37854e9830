#pragma once

// What one client statement may do, stated without reference to an engine. The server builds a policy for every
// statement a client sends (an open, an apply's writes, a group statement) and hands it to the connection; each
// driver enforces it with its engine's own mechanism, never by reading the statement's text:
//   - SQLite: the statement is prepared once under an authoriser (tables, functions, no administration), a
//     read must be sqlite3_stmt_readonly, a progress handler ends it at its deadline, and a pre-update hook
//     refuses any changed row whose COD_EMPR (old or new value) is not one of `companies`.
//   - PostgreSQL: the client role for the transaction (set_config('role', ..., true)), statement_timeout from
//     `deadline`, a read-only transaction for reads, and row-level security that reads the session's user and
//     program from the transaction's settings and grants the companies the suite's rights give them.

#include <QSet>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zentio::server {

enum class StatementUse {
  Read,   // opening a provider: a statement the engine itself accepts as read-only
  Write,  // an apply's writes and group statements
};

// The kinds of change a write statement may make (bits of ClientPolicy::writeKinds).
enum WriteKind : unsigned {
  kWriteInsert = 1,
  kWriteUpdate = 2,
  kWriteDelete = 4,
};

struct ClientPolicy {
  StatementUse use = StatementUse::Read;
  QSet<QString> readTables;   // upper case; reads of any other table or view are refused
  QSet<QString> writeTables;  // upper case; changes to any other table are refused (Write only)
  unsigned writeKinds = 0;    // WriteKind bits the statement may use (Write only)
  bool mustChange = false;    // Write: a statement that can only read is refused (group statements)
  // Companies whose rows the statement may change, by the row's COD_EMPR before and after the change (a row
  // without a company, NULL, belongs to none). No value: rows are not checked by company.
  std::optional<std::vector<std::int16_t>> companies;
  std::chrono::milliseconds deadline{30000};
  // Whose statement it is: the session's user and program, which the engines that keep rights by company in the
  // database (PostgreSQL's row-level security) read the grants for.
  QString user;
  QString program;
  // When set, the engine reads the change generation (ZN_GENER) into it before the statement runs, in the
  // statement's own round trip where the engine has one: the proof that the session and grants the server kept
  // were still the database's when the statement read.
  std::int64_t* generation = nullptr;
};

// A client statement its policy does not allow. The message is the client's answer, in Spanish.
class StatementDenied : public std::runtime_error {
 public:
  enum class Reason {
    Table,      // a read of a table that is not readable
    Write,      // a change to a table that is not on the write list, or on a read
    WriteKind,  // an insert, update or delete the user has no right to (`kind` says which)
    Function,   // a function outside the allow-list
    Command,    // ATTACH, PRAGMA, DDL, transaction control and the like
    Company,    // a row of a company the user holds no grant for
  };
  StatementDenied(Reason reason, QString message, WriteKind kind = kWriteInsert)
      : std::runtime_error(message.toStdString()), reason_(reason), kind_(kind), message_(std::move(message)) {}
  Reason reason() const { return reason_; }
  WriteKind kind() const { return kind_; }
  const QString& message() const { return message_; }

 private:
  Reason reason_;
  WriteKind kind_;
  QString message_;
};

// A client statement that ran past its policy's deadline and was ended.
class StatementTimedOut : public std::runtime_error {
 public:
  explicit StatementTimedOut(QString message)
      : std::runtime_error(message.toStdString()), message_(std::move(message)) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

}  // namespace zentio::server
