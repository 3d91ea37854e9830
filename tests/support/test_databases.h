#pragma once

// Databases for the server's tests: a temporary SQLite file, or a fresh PostgreSQL database (one per test
// program, created on the cluster in ZENTIO_TEST_PG_URL and dropped at exit). PostgreSQL databases are set up as
// `zentioctl init --admin-url` does, and their URLs log in as the server's own role, never as a superuser.

#include "engines/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace zentio::server::testing {

enum class TestEngine { Sqlite, Postgres };

std::string engineName(TestEngine engine);

// The URL of this program's PostgreSQL test database; empty with *why set when there is none.
QString postgresTestUrl(QString* why);

// A new, empty PostgreSQL database on the cluster in ZENTIO_TEST_PG_URL, dropped at exit: for tests that need
// an installation of their own (the demo data loads only into an empty one). Empty with *why set when there is
// no cluster.
QString freshPostgresUrl(QString* why);

// The login role the test databases' servers use, and the client role their statements run under.
inline constexpr const char* kTestServerRole = "zentio_server";

// The administrator's URL (ZENTIO_TEST_PG_URL's superuser) for the same database as a test URL: for setting up and
// for reading back what a test's server did, past its roles and row-level security.
QString postgresAdminUrl(const QString& url);

// A database URL for one test: a new SQLite file in `dir`, or the shared PostgreSQL database. Empty with *why
// set when the engine is not available (the test skips with that message).
QString testDatabaseUrl(TestEngine engine, const QTemporaryDir& dir, QString* why);

}  // namespace zentio::server::testing
