#pragma once

// The roles, schema and row-level security of a PostgreSQL installation. The server logs in with a role of its own
// that owns the suite's tables; client statements run under a client role without login that may only read and
// change the suite's tables, and only the rows of the companies the session holds a grant for. The server's own
// tables (password hashes, sessions, grants, settings, the schema version) live in a schema the client role
// cannot see.

#include "engines/database.h"
#include "engines/postgres_names.h"

#include <QString>

namespace zentio::server::schema {

// The user a PostgreSQL URL logs in as; empty when it names none.
QString postgresUrlUser(const QString& url);

// Run with an administrator's URL on the suite's database: creates the server's login role (the user of
// `serverUrl`) and the client role when missing, gives the login role the suite's objects and the server's schema,
// takes the functions that change settings, run text as SQL or hold session locks away from PUBLIC, and records
// the client role in the database. The server's migrations (run as the login role) then grant the client role its
// tables and create the row-level security. Throws SqlError or std::invalid_argument with the reason.
void setUpPostgresRoles(const QString& adminUrl, const QString& serverUrl, const QString& clientRole);

// Parts of the migrations on PostgreSQL.
// Before the versioned migrations: the server's schema exists and the version table lives in it.
void preparePostgresServerSchema(Connection& connection);
// The server's own tables move into its schema (installations made before the schema existed).
void movePostgresServerTables(Connection& connection);
// The before-images of group changes: their table, numbering and the row-trigger function that writes them.
void createPostgresImageStore(Connection& connection);
// After the migrations, on every start: the client role's grants on the suite's tables, the row-level security
// by company, the write-list check and the before-image trigger. Only what is missing is created. Nothing when no
// client role is recorded.
void applyPostgresClientRights(Connection& connection);

}  // namespace zentio::server::schema
