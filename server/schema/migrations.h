#pragma once

#include "engines/database.h"

namespace zentio::server {

// Brings the database to the newest schema version: the suite's tables, the server's own tables and, on
// PostgreSQL, the compatibility functions the suite's statements use. Safe to run on every start.
void migrate(Connection& connection, EngineKind engine);
// The newest schema version this server knows.
int schemaVersion();

// The version the database's schema is at (0: none yet).
int databaseSchemaVersion(Connection& connection);

// Brings the database up to `version` only, each step in one transaction: for making a database of an earlier
// release (the upgrade tests' fixtures). Throws std::runtime_error as migrate() does.
void migrateTo(Connection& connection, EngineKind engine, int version);

// Throws std::runtime_error when the database's schema is newer than this server knows: a newer release migrated
// it, and this one would misread what it does not know.
void requireKnownSchema(Connection& connection);

}  // namespace zentio::server
