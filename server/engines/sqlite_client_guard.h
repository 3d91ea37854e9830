#pragma once

// SQLite's side of a client statement policy: the authoriser that decides what a prepared statement may touch,
// the progress handler that ends it at its deadline and the pre-update hook that checks each changed row's
// company. Installed on a connection for the client's statements only; the server's own statements run without.

#include "engines/client_policy.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

struct sqlite3;

namespace zentio::server {

class SqliteRowImageRecorder;

class SqliteClientGuard {
 public:
  explicit SqliteClientGuard(sqlite3* db) : db_(db) {}
  ~SqliteClientGuard() { uninstall(); }
  SqliteClientGuard(const SqliteClientGuard&) = delete;
  SqliteClientGuard& operator=(const SqliteClientGuard&) = delete;

  // `policy` stays the caller's and must outlive the installation. `companyColumns` gives, for each table the
  // policy may change, the column index of COD_EMPR (or -1); `storedNames` the upper-case names of the
  // database's tables and views.
  void install(const ClientPolicy& policy, QHash<QString, int> companyColumns, QSet<QString> storedNames);
  void uninstall();
  bool active() const { return policy_ != nullptr; }
  const ClientPolicy* policy() const { return policy_; }

  // Called before each statement is prepared: clears the last refusal and starts the statement's deadline.
  void startStatement();
  // Whether the statement last prepared was authorised to insert, update or delete rows of its own (not only
  // through the schema's triggers). A statement that is neither read-only nor that is one SQLite runs without
  // asking the authoriser (VACUUM): it is refused.
  bool authorisedChanges() const { return changes_; }
  // After the engine failed a statement: the refusal or the time-out the guard caused, thrown; nothing otherwise.
  void throwIfCaused() const;
  // After a statement ran to its end: throws the company refusal of a row it changed, if there was one.
  void throwIfRowRefused() const;
  // While the engine waits for a lock: false once the statement's deadline has passed (the wait then ends and the
  // statement fails as timed out). Always true when no policy is installed.
  bool mayWaitForLock();
  // While set, every row the client statements update or delete is handed to the recorder too (before-images).
  void setImageRecorder(SqliteRowImageRecorder* recorder) { images_ = recorder; }

 private:
  static int authorize(void* self, int action, const char* a, const char* b, const char* database, const char* inner);
  static int progress(void* self);
  static void preupdate(void* self, sqlite3* db, int op, const char* database, const char* table, long long key,
                        long long newKey);
  int decide(int action, const char* a, const char* b, const char* database, const char* inner);
  int refuse(StatementDenied::Reason reason, QString message, WriteKind kind = kWriteInsert);
  bool isStoredName(const QString& upper) const;

  sqlite3* db_;
  const ClientPolicy* policy_ = nullptr;
  SqliteRowImageRecorder* images_ = nullptr;
  QHash<QString, int> companyColumns_;
  QSet<QString> storedNames_;
  std::chrono::steady_clock::time_point deadline_;
  bool timedOut_ = false;
  bool changes_ = false;
  std::optional<StatementDenied> denied_;
};

// The functions a client statement may call on SQLite, lower case: the core scalar and aggregate functions the
// suite's statements use, the date functions, and those the server registers (UPPER).
bool isAllowedSqliteFunction(const QString& lowerName);

}  // namespace zentio::server
