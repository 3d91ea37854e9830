#include "rpc/housekeeping.h"

#include "auth/login_throttle.h"
#include "auth/session_store.h"
#include "providers/apply_outcomes.h"

namespace zentio::server {

void purgeExpired(Connection& connection, const ServerSettings& settings) {
  purgeSessions(connection, settings.anonymousSessionSeconds);
  purgeLoginFailures(connection, settings.loginLimits);
  purgeApplyOutcomes(connection, settings.applyOutcomeHours);
}

}  // namespace zentio::server
