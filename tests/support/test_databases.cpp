/*
 * Supplies database URLs to the tests and creates and drops the PostgreSQL databases behind them.
 * A PostgresTestDatabase creates its database and sets up the roles in its constructor, and drops
 * it in its destructor; an empty url means failure, with the reason in why. The shared database
 * and the list of fresh ones are function statics, so they last until the program exits.
 */
#include "test_databases.h"

#include "schema/pg_security.h"

#include <libpq-fe.h>

#include <QRandomGenerator>
#include <QUrl>

#include <memory>
#include <mutex>
#include <vector>

namespace zentio::server::testing {

namespace {

// Opens a connection for a single command and closes it again. Success means PGRES_COMMAND_OK, so
// this suits CREATE and DROP but not a SELECT, whose result has another status. PQfinish is needed
// even when the connection failed, because libpq still allocated the object.
bool runAdmin(const QString& url, const QString& sql, QString* error) {
  PGconn* conn = PQconnectdb(url.toUtf8().constData());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    if (!ok && error) *error = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    PQclear(res);
  } else if (error) {
    *error = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
  }
  PQfinish(conn);
  return ok;
}

struct PostgresTestDatabase {
  QString adminUrl;
  QString name;
  QString url;
  QString why;

  PostgresTestDatabase() {
    adminUrl = qEnvironmentVariable("ZENTIO_TEST_PG_URL");
    if (adminUrl.isEmpty()) {
      why = QStringLiteral("PostgreSQL tests skipped: ZENTIO_TEST_PG_URL is not set (./zentio test sets it)");
      return;
    }
    // The number is padded to 16 hexadecimal digits: 255 would give zentio_test_00000000000000ff.
    // The name has just lower-case letters, digits and underscores, so the SQL can use it
    // unquoted.
    name = QStringLiteral("zentio_test_%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
    QString error;
    if (!runAdmin(adminUrl, QStringLiteral("CREATE DATABASE %1").arg(name), &error)) {
      why = QStringLiteral("PostgreSQL tests skipped: cannot create a test database at ZENTIO_TEST_PG_URL: ") + error;
      // An empty name tells the destructor that there is nothing to drop. When the role setup
      // fails further down, the name is kept, so the database already created is still dropped.
      name.clear();
      return;
    }
    QUrl parsed(adminUrl);
    // Replaces the database in the administrator's URL and keeps host, port and options: a path of
    // /postgres becomes /zentio_test_ and the digits. The administrator's form is saved before the
    // user is changed to the server role.
    parsed.setPath(u'/' + name);
    const QString databaseAdminUrl = parsed.toString();
    parsed.setUserName(QString::fromLatin1(kTestServerRole));
    parsed.setPassword(QString());
    try {
      schema::setUpPostgresRoles(databaseAdminUrl, parsed.toString(), QString::fromLatin1(kPgDefaultClientRole));
    } catch (const std::exception& e) {
      why = QStringLiteral("PostgreSQL tests skipped: cannot set up the roles of a test database: ") +
            QString::fromUtf8(e.what());
      return;
    }
    url = parsed.toString();
  }
  ~PostgresTestDatabase() {
    // FORCE ends sessions still connected to the database, which would otherwise make the DROP
    // fail.
    if (!name.isEmpty())
      runAdmin(adminUrl, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name), nullptr);
  }
};

// The fresh databases of this program, dropped together at exit.
struct FreshDatabases {
  std::mutex mutex;
  std::vector<std::unique_ptr<PostgresTestDatabase>> all;
};

}  // namespace

QString freshPostgresUrl(QString* why) {
  static FreshDatabases fresh;
  auto database = std::make_unique<PostgresTestDatabase>();
  if (database->url.isEmpty()) {
    if (why) *why = database->why;
    return {};
  }
  // The URL is copied before the object moves into the list. The lock covers just the insertion,
  // so databases can be created in parallel.
  QString url = database->url;
  std::lock_guard lock(fresh.mutex);
  fresh.all.push_back(std::move(database));
  return url;
}

QString postgresAdminUrl(const QString& url) {
  const QUrl admin(qEnvironmentVariable("ZENTIO_TEST_PG_URL"));
  QUrl parsed(url);
  parsed.setUserName(admin.userName());
  parsed.setPassword(admin.password());
  return parsed.toString();
}

std::string engineName(TestEngine engine) {
  return engine == TestEngine::Sqlite ? "Sqlite" : "Postgres";
}

QString postgresTestUrl(QString* why) {
  // Created on the first call and shared by later ones. A failure is kept too: each later call
  // gives an empty URL and the same reason, without another attempt.
  static PostgresTestDatabase database;
  if (database.url.isEmpty() && why) *why = database.why;
  return database.url;
}

QString testDatabaseUrl(TestEngine engine, const QTemporaryDir& dir, QString* why) {
  if (engine == TestEngine::Postgres) return postgresTestUrl(why);
  return QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("test.db"));
}

}  // namespace zentio::server::testing
