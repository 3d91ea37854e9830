#pragma once

// What the server forgets on its own: sessions that expired (never logged in, or idle), failed-login counts past
// their time, apply outcomes past their retention, and the before-images of group changes that can no longer be
// undone. Run on a timer by every server of a database.

#include "auth/call_context.h"

namespace zentio::server {

void purgeExpired(Connection& connection, const ServerSettings& settings);

}  // namespace zentio::server
