#pragma once

// The module's session context and the master form's session values: the framework is linked before the module
// and cannot read the context, so the screen is given a copy before it starts and the session start's derived
// values come back into the context once it is through.

#include "framework/session_values.h"
#include "session_context.h"

namespace zentio::module {

framework::SessionValues toSessionValues(const SessionContext& context);

// The values the session start derives (session user and password, desktop user, company, user type, engine, the
// login's permission string, the client date in the installation's format, the client address) and the rights it
// stored.
void takeStartedSession(const framework::SessionValues& values, SessionContext& context);

}  // namespace zentio::module
