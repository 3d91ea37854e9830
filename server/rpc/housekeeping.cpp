#include "rpc/housekeeping.h"

#include "auth/login_throttle.h"
#include "auth/session_store.h"
#include "providers/apply_outcomes.h"

namespace zentio::server {

void purgeExpired(Connection& connection, const ServerSettings& settings) {
  purgeSessions(connection, settings.anonymousSessionSeconds);
  purgeLoginFailures(connection, settings.loginLimits);
  purgeApplyOutcomes(connection, settings.applyOutcomeHours);
  // The before-images of group changes that can no longer be undone (a later one of the same user, program and
  // company took their place).
  connection.execute(
      QStringLiteral("DELETE FROM ZN_IMAGE WHERE IDE_CAMB IN (SELECT IDE_CAMB FROM ZN_CAMBI WHERE "
                     "EST_CAMB <> 'A')"));
}

}  // namespace zentio::server
