#pragma once

// What a running server reports of itself: `zentioctl status` shows it to a user allowed to see it, and the
// server writes the same counters to its log every minute.

#include "auth/session_store.h"
#include "engines/database.h"
#include "ops/call_metrics.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zentio::server::ops {

struct ServerStatus {
  QString version;
  QString engine;  // "SQLITE" or "PG"
  int schemaVersion = 0;
  std::int64_t uptimeSeconds = 0;
  bool databaseRead = false;  // schema version and sessions were read
  SessionCount sessions;
  MethodCounters total;
  std::vector<MethodCounters> methods;
};

// This build's version, as its packages carry it.
QString serverVersion();

// The counters; the schema version and the sessions are read through `connection` when there is one.
ServerStatus collectStatus(const CallMetrics& metrics, const QString& engine, Connection* connection,
                           int anonymousSessionSeconds);

// One "metrics" line for the whole server and one "metrics-method" line per method called so far.
void logStatus(const ServerStatus& status);

}  // namespace zentio::server::ops
