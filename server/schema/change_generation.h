#pragma once

// The change generation: one counter in ZN_GENER that the database itself raises, by trigger, whenever what a
// session may do changes (a session logged in, out, changed company or ended; a grant, a user's companies or a
// user's type changed), whoever made the change (any server, zentioctl, an administrator's SQL). A server that
// keeps sessions and grants in memory reads the counter with each call: an unchanged counter proves its copy is
// the database's. On PostgreSQL each change is also announced on the channel kChangeChannel as
// "<generation> S <session key>" or "<generation> U <user>" ("<generation> *" for anything wider), so a server
// drops only what changed and keeps the rest valid.

#include "engines/database.h"

namespace zentio::server::schema {

inline constexpr const char* kChangeChannel = "zentio_cambios";
// The schema version that brings the generation.
inline constexpr int kChangeGenerationSchema = 5;

// The table, its one row and the triggers (schema version 5).
void createChangeGeneration(Connection& connection, EngineKind engine);

}  // namespace zentio::server::schema
