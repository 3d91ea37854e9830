#include "ops/health_probe.h"

#include "ops/data_layout.h"

#include <QFile>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace zentio::server::ops {

namespace {

bool probeSqlite(const QString& path) {
  sqlite3* db = nullptr;
  // Never created here: a database file gone away is a database that does not answer.
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  bool ok = rc == SQLITE_OK;
  if (ok) {
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* statement = nullptr;
    ok = sqlite3_prepare_v2(db, "SELECT MAX(NUM_VERS) FROM ZN_VERSI", -1, &statement, nullptr) == SQLITE_OK &&
         sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
  }
  sqlite3_close_v2(db);
  return ok;
}

bool probePostgres(const QString& url) {
  const QByteArray connectTimeout = "2";
  const char* keys[] = {"dbname", "connect_timeout", nullptr};
  const QByteArray dbname = url.toUtf8();
  const char* values[] = {dbname.constData(), connectTimeout.constData(), nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 1);
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* res = PQexec(conn, "SELECT MAX(num_vers) FROM zentio.zn_versi");
    ok = PQresultStatus(res) == PGRES_TUPLES_OK;
    PQclear(res);
  }
  PQfinish(conn);
  return ok;
}

}  // namespace

bool probeDatabase(const QString& databaseUrl) {
  const QString sqlite = sqlitePathOf(databaseUrl);
  return sqlite.isEmpty() ? probePostgres(databaseUrl) : probeSqlite(sqlite);
}

bool CachedProbe::healthy() {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (!known_ || now - at_ >= keep_) {
    healthy_ = probe_();
    at_ = now;
    known_ = true;
  }
  return healthy_;
}

}  // namespace zentio::server::ops
