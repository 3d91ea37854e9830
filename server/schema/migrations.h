#pragma once

#include "core/database.h"

namespace zentio::server {

// Brings the database to the newest schema version: the suite's tables, the server's own tables and, on
// PostgreSQL, the compatibility functions the suite's statements use. Safe to run on every start.
void migrate(Connection& connection, EngineKind engine);
// The newest schema version this server knows.
int schemaVersion();

}  // namespace zentio::server
