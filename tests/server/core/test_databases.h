#pragma once

// Databases for the server's tests: a temporary SQLite file, or a fresh PostgreSQL database (one per test
// program, created on the cluster in ZENTIO_TEST_PG_URL and dropped at exit).

#include "core/database.h"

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

// A database URL for one test: a new SQLite file in `dir`, or the shared PostgreSQL database. Empty with *why
// set when the engine is not available (the test skips with that message).
QString testDatabaseUrl(TestEngine engine, const QTemporaryDir& dir, QString* why);

}  // namespace zentio::server::testing
