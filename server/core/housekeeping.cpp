#include "core/housekeeping.h"

#include "auth/login_throttle.h"
#include "core/apply_outcomes.h"
#include "core/session_store.h"

namespace zentio::server {

void purgeExpired(Connection& connection, const ServerSettings& settings) {
  purgeSessions(connection, settings.anonymousSessionSeconds);
  purgeLoginFailures(connection, settings.loginLimits);
  purgeApplyOutcomes(connection, settings.applyOutcomeHours);
}

}  // namespace zentio::server
