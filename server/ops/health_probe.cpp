/*
 * Asks the database whether it answers, and reuses that answer, good or bad, until it is keep_
 * old.
 */
#include "ops/health_probe.h"

#include "engines/database.h"

namespace zentio::server::ops {

bool probeDatabase(const QString& databaseUrl) {
  return server::probeDatabase(databaseUrl, QStringLiteral("ZN_VERSI"));
}

bool CachedProbe::healthy() {
  // Held through the probe too, so callers arriving meanwhile wait and share its answer instead of
  // probing again.
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (!known_ || now - at_ >= keep_) {
    healthy_ = probe_();
    at_ = now;
    known_ = true;
  }
  return healthy_;
}

}  // namespace zentio::server::ops
