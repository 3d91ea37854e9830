#pragma once

// What the server forgets on its own: sessions that expired (never logged in, or idle), failed-login counts past
// their time, and apply outcomes past their retention. Run on a timer by every server of a database.

#include "auth/call_context.h"

namespace zentio::server {

void purgeExpired(Connection& connection, const ServerSettings& settings);

}  // namespace zentio::server
