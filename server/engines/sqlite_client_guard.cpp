/*
 * Holds a client's statements to a ClientPolicy through three SQLite callbacks: the authorizer
 * judges tables, functions and commands as a statement is compiled, the progress handler enforces
 * the deadline as it runs, and the pre-update hook checks the company of the rows it changes. The
 * callbacks only note the cause in denied_ or timedOut_; throwIfCaused and throwIfRowRefused later
 * turn it into an exception. install comes first, startStatement before each further statement,
 * and uninstall puts an end to the checks.
 */
#include "engines/sqlite_client_guard.h"

#include "engines/sqlite_row_images.h"

// The system library is built with the pre-update hook; its header declares it only on request.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include <QSet>

namespace zentio::server {

namespace {

// How many virtual-machine steps pass between two looks at the clock.
constexpr int kProgressSteps = 1000;

// A null name becomes an empty one, so arguments from SQLite can be passed on unchecked.
QString upperName(const char* name) {
  return QString::fromUtf8(name ? name : "").toUpper();
}

// An empty result means the action has no name here, and decide then uses a general wording.
const char* commandName(int action) {
  switch (action) {
    case SQLITE_ATTACH: return "ATTACH";
    case SQLITE_DETACH: return "DETACH";
    case SQLITE_PRAGMA: return "PRAGMA";
    case SQLITE_TRANSACTION: return "BEGIN/COMMIT/ROLLBACK";
    case SQLITE_SAVEPOINT: return "SAVEPOINT";
    case SQLITE_ANALYZE: return "ANALYZE";
    case SQLITE_REINDEX: return "REINDEX";
    case SQLITE_ALTER_TABLE: return "ALTER TABLE";
    case SQLITE_CREATE_VTABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW: return "CREATE";
    case SQLITE_DROP_VTABLE:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW: return "DROP";
    default: return "";
  }
}

}  // namespace

// The name must already be in lower case, since the lookup is exact. Whatever is not listed is
// refused, so a function that a newer SQLite adds stays closed until it is entered here.
bool isAllowedSqliteFunction(const QString& lowerName) {
  static const QSet<QString> allowed = {
      // text
      QStringLiteral("upper"),
      QStringLiteral("lower"),
      QStringLiteral("substr"),
      QStringLiteral("substring"),
      QStringLiteral("trim"),
      QStringLiteral("ltrim"),
      QStringLiteral("rtrim"),
      QStringLiteral("length"),
      QStringLiteral("replace"),
      QStringLiteral("instr"),
      QStringLiteral("like"),
      QStringLiteral("glob"),
      QStringLiteral("char"),
      QStringLiteral("unicode"),
      // nulls, conditions and types
      QStringLiteral("coalesce"),
      QStringLiteral("ifnull"),
      QStringLiteral("nullif"),
      QStringLiteral("iif"),
      QStringLiteral("typeof"),
      QStringLiteral("likely"),
      QStringLiteral("unlikely"),
      // numbers
      QStringLiteral("abs"),
      QStringLiteral("round"),
      QStringLiteral("sign"),
      QStringLiteral("floor"),
      QStringLiteral("ceil"),
      QStringLiteral("ceiling"),
      QStringLiteral("trunc"),
      QStringLiteral("mod"),
      // aggregates
      QStringLiteral("count"),
      QStringLiteral("sum"),
      QStringLiteral("total"),
      QStringLiteral("avg"),
      QStringLiteral("min"),
      QStringLiteral("max"),
      QStringLiteral("group_concat"),
      // dates
      QStringLiteral("date"),
      QStringLiteral("time"),
      QStringLiteral("datetime"),
      QStringLiteral("julianday"),
      QStringLiteral("strftime"),
      QStringLiteral("unixepoch"),
  };
  return allowed.contains(lowerName);
}

// A true answer makes decide refuse a read that comes without a schema name, unless the table is
// readable. The names are matched by prefix, so a table expression called FTS_X counts as stored
// too.
bool SqliteClientGuard::isStoredName(const QString& upper) const {
  static const char* const kCatalogues[] = {"PRAGMA_", "SQLITE_", "JSON_", "DBSTAT", "FTS", "RTREE"};
  for (const char* prefix : kCatalogues) {
    if (upper.startsWith(QLatin1String(prefix))) return true;
  }
  return storedNames_.contains(upper);
}

void SqliteClientGuard::install(const ClientPolicy& policy, QHash<QString, int> companyColumns,
                                QSet<QString> storedNames) {
  storedNames_ = std::move(storedNames);
  // Only the address is kept, so the policy must live until uninstall. It is set before the
  // callbacks are registered because decide uses it without a null test.
  policy_ = &policy;
  companyColumns_ = std::move(companyColumns);
  sqlite3_set_authorizer(db_, &SqliteClientGuard::authorize, this);
  sqlite3_progress_handler(db_, kProgressSteps, &SqliteClientGuard::progress, this);
  sqlite3_preupdate_hook(db_, &SqliteClientGuard::preupdate, this);
  // Comes last because the deadline is computed from policy_.
  startStatement();
}

void SqliteClientGuard::uninstall() {
  // Makes a second call, or one without install, do nothing.
  if (!policy_) return;
  sqlite3_set_authorizer(db_, nullptr, nullptr);
  sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  sqlite3_preupdate_hook(db_, nullptr, nullptr);
  // Cleared only after the callbacks are gone, as the authorizer cannot run without a policy.
  policy_ = nullptr;
  denied_.reset();
  timedOut_ = false;
}

// Forgets the outcome of the previous statement. Without this an old refusal would make progress
// stop the next statement at its first look, and the old deadline would go on counting.
void SqliteClientGuard::startStatement() {
  denied_.reset();
  timedOut_ = false;
  changes_ = false;
  // The deadline is a fixed point on a clock that does not jump, so running and waiting for locks
  // draw on the same allowance.
  if (policy_) deadline_ = std::chrono::steady_clock::now() + policy_->deadline;
}

void SqliteClientGuard::throwIfCaused() const {
  // A refusal takes precedence over a timeout when both were noted.
  if (denied_) throw *denied_;
  if (timedOut_) {
    // Counted in fractional seconds, so a limit of 1500 ms is reported as 1.5.
    const auto seconds = std::chrono::duration<double>(policy_ ? policy_->deadline : std::chrono::milliseconds(0));
    throw StatementTimedOut(QStringLiteral("La sentencia superó el tiempo máximo de ejecución (%1 s) y fue cancelada")
                                .arg(seconds.count(), 0, 'g', 3));
  }
}

// Ignores the timeout. The pre-update hook has no return value with which to stop SQLite, and a
// short statement can finish before progress next runs, so a refused row can sit behind an
// apparent success.
void SqliteClientGuard::throwIfRowRefused() const {
  if (denied_) throw *denied_;
}

int SqliteClientGuard::authorize(void* self, int action, const char* a, const char* b, const char* database,
                                 const char* inner) {
  // self is the pointer registered by install, so the guard must not move or be destroyed while
  // installed.
  return static_cast<SqliteClientGuard*>(self)->decide(action, a, b, database, inner);
}

int SqliteClientGuard::progress(void* self) {
  auto* guard = static_cast<SqliteClientGuard*>(self);
  if (guard->denied_) return 1;  // a refused row: stop at once, the statement is refused whole
  if (std::chrono::steady_clock::now() < guard->deadline_) return 0;
  guard->timedOut_ = true;
  return 1;
}

// Waiting for a lock executes no virtual-machine steps, so progress cannot notice the deadline
// then; this check does. Without a policy there is no limit.
bool SqliteClientGuard::mayWaitForLock() {
  if (!policy_) return true;
  if (std::chrono::steady_clock::now() < deadline_) return true;
  timedOut_ = true;
  return false;
}

int SqliteClientGuard::refuse(StatementDenied::Reason reason, QString message, WriteKind kind) {
  // The first cause is kept, and later refusals of the same statement do not replace it.
  if (!denied_) denied_.emplace(reason, std::move(message), kind);
  return SQLITE_DENY;
}

int SqliteClientGuard::decide(int action, const char* a, const char* b, const char* database, const char* inner) {
  using Reason = StatementDenied::Reason;
  const ClientPolicy& policy = *policy_;
  // Temporary and attached schemas have other names, so a table there does not pass for one of the
  // main schema.
  const bool mainSchema = database != nullptr && qstrcmp(database, "main") == 0;
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_READ: {
      // The fourth argument names a trigger, a view or a common table expression alike: it proves nothing,
      // so every read, wherever it is written, must be of a readable table.
      // A table read for no column of its own (COUNT(*), EXISTS) comes without its schema's name, as does a
      // recursive table expression reading itself: the name decides, and only a name that no stored table,
      // view or catalogue has is the statement's own.
      const QString table = upperName(a);
      if (policy.readTables.contains(table) && (mainSchema || database == nullptr)) return SQLITE_OK;
      // Lets through the name of a WITH expression, while a stored table outside readTables is
      // refused even when SQLite gives no schema.
      if (database == nullptr && !isStoredName(table)) return SQLITE_OK;
      return refuse(Reason::Table, QStringLiteral("La sentencia no puede leer la tabla %1").arg(table));
    }
    case SQLITE_FUNCTION: {
      // For a function SQLite passes the name as the second argument, not the first.
      const QString name = QString::fromUtf8(b ? b : "").toLower();
      if (isAllowedSqliteFunction(name)) return SQLITE_OK;
      return refuse(Reason::Function, QStringLiteral("La sentencia no puede usar la función %1").arg(name.toUpper()));
    }
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
      const QString table = upperName(a);
      // A write needs all three: a policy for writing, the main schema and a listed table. This
      // also holds for the writes of triggers, which are let off only the check of the kind below.
      if (policy.use != StatementUse::Write || !mainSchema || !policy.writeTables.contains(table)) {
        return refuse(Reason::Write, QStringLiteral("La sentencia no puede modificar la tabla %1").arg(table));
      }
      // The before-images read after an update only the columns the statement or its triggers assign.
      if (action == SQLITE_UPDATE && images_ && b != nullptr) images_->assigned(a, b);
      // Changes are never written inside a view or a table expression, so here the fourth argument is one of the
      // schema's triggers (a client cannot create one): its own kind of change follows from the statement's.
      if (inner != nullptr) return SQLITE_OK;
      const WriteKind kind = action == SQLITE_INSERT   ? kWriteInsert
                             : action == SQLITE_UPDATE ? kWriteUpdate
                                                       : kWriteDelete;
      // writeKinds is a set of bits, so a policy can allow inserting and updating a table without
      // deleting from it.
      if ((policy.writeKinds & kind) == 0) {
        const char* verb = kind == kWriteInsert ? "insertar" : kind == kWriteUpdate ? "actualizar" : "borrar";
        return refuse(
            Reason::WriteKind,
            QStringLiteral("El usuario no tiene permiso para %1 registros de %2").arg(QString::fromLatin1(verb), table),
            kind);
      }
      // Reached only by an allowed change of the statement's own, as those of triggers have
      // returned above.
      changes_ = true;
      return SQLITE_OK;
    }
    default: break;
  }
  // Actions without a case above end here, so a code that SQLite introduces later is refused by
  // default.
  const char* command = commandName(action);
  return refuse(Reason::Command, QStringLiteral("Sentencia no permitida: %1. Solo se consultan o modifican datos")
                                     .arg(QString::fromLatin1(*command ? command : "orden de administración")));
}

void SqliteClientGuard::preupdate(void* self, sqlite3* db, int op, const char*, const char* table, long long,
                                  long long) {
  auto* guard = static_cast<SqliteClientGuard*>(self);
  // Stands before the company checks because images are kept even when the policy restricts no
  // companies.
  if (guard->policy_ && guard->images_ && !guard->denied_) guard->images_->record(db, op, table);
  if (!guard->policy_ || !guard->policy_->companies || guard->denied_) return;
  const auto it = guard->companyColumns_.constFind(upperName(table));
  // A table that is not in the map, or has a negative position, has no company column to check.
  if (it == guard->companyColumns_.constEnd() || it.value() < 0) return;
  const int column = it.value();
  const std::vector<std::int16_t>& companies = *guard->policy_->companies;
  auto check = [&](sqlite3_value* value) {
    // A row whose company is NULL passes for any user.
    if (!value || sqlite3_value_type(value) == SQLITE_NULL) return true;
    const sqlite3_int64 company = sqlite3_value_int64(value);
    for (const std::int16_t allowed : companies) {
      // Reading as an integer also converts other types, so the stored type must match too: with
      // company 3 allowed, 3 passes but 3.5, which converts to 3, is refused.
      if (allowed == company && sqlite3_value_type(value) == SQLITE_INTEGER) return true;
    }
    guard->denied_.emplace(
        StatementDenied::Reason::Company,
        QStringLiteral("El usuario no tiene permiso sobre los registros de la empresa %1").arg(company));
    return false;
  };
  sqlite3_value* value = nullptr;
  // An update is checked on both sides: moving a row from company 1 to 2 needs both. A delete has
  // only old values and an insert only new ones, and a refused old value ends the check, so
  // denied_ is set once.
  if ((op == SQLITE_UPDATE || op == SQLITE_DELETE) && sqlite3_preupdate_old(db, column, &value) == SQLITE_OK &&
      !check(value)) {
    return;
  }
  if ((op == SQLITE_UPDATE || op == SQLITE_INSERT) && sqlite3_preupdate_new(db, column, &value) == SQLITE_OK) {
    check(value);
  }
}

}  // namespace zentio::server
