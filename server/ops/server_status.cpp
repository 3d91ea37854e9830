/*
 * Gathers the call counters and, given a connection, the schema version and session counts into
 * one ServerStatus, then writes it as log events. databaseRead carries the difference between the
 * two halves: collectStatus() sets it only after both database reads, and logStatus() prints "?"
 * for those fields without it.
 */
#include "ops/server_status.h"

#include "engines/log.h"
#include "schema/migrations.h"

namespace zentio::server::ops {

namespace {

QString milliseconds(double ms) {
  // Three decimals keep whole microseconds, the unit the times are recorded in: 1 µs prints as
  // 0.001.
  return QString::number(ms, 'f', 3);
}

}  // namespace

QString serverVersion() {
  return QStringLiteral(ZENTIO_VERSION);
}

ServerStatus collectStatus(const CallMetrics& metrics, const QString& engine, Connection* connection,
                           int anonymousSessionSeconds) {
  ServerStatus status;
  status.version = serverVersion();
  status.engine = engine;
  status.uptimeSeconds = metrics.uptime().count();
  // total() and methods() lock separately, so a call recorded between them shows in its method's
  // count but not in the total. The two need not add up exactly on a busy server.
  status.total = metrics.total();
  status.methods = metrics.methods();
  // With a null connection the counters are still reported, and the database fields keep their
  // defaults. An exception from either read leaves the function, so no half-read status is
  // returned.
  if (connection) {
    status.schemaVersion = databaseSchemaVersion(*connection);
    status.sessions = countSessions(*connection, anonymousSessionSeconds);
    status.databaseRead = true;
  }
  return status;
}

void logStatus(const ServerStatus& status) {
  // A plain 0 would look like a real schema version or an idle server.
  const QString unknown = QStringLiteral("?");
  logEvent("metrics", {{"version", status.version},
                       {"engine", status.engine},
                       {"schema", status.databaseRead ? QString::number(status.schemaVersion) : unknown},
                       {"uptime_s", QString::number(status.uptimeSeconds)},
                       {"sessions", status.databaseRead ? QString::number(status.sessions.open) : unknown},
                       {"logged_in", status.databaseRead ? QString::number(status.sessions.loggedIn) : unknown},
                       {"calls", QString::number(status.total.calls)},
                       {"errors", QString::number(status.total.errors)},
                       {"p50_ms", milliseconds(status.total.p50Ms)},
                       {"p90_ms", milliseconds(status.total.p90Ms)},
                       {"p99_ms", milliseconds(status.total.p99Ms)},
                       {"max_ms", milliseconds(status.total.maxMs)}});
  for (const MethodCounters& m : status.methods) {
    logEvent("metrics-method", {{"method", m.method},
                                {"calls", QString::number(m.calls)},
                                {"errors", QString::number(m.errors)},
                                {"p50_ms", milliseconds(m.p50Ms)},
                                {"p90_ms", milliseconds(m.p90Ms)},
                                {"p99_ms", milliseconds(m.p99Ms)},
                                {"max_ms", milliseconds(m.maxMs)}});
  }
}

}  // namespace zentio::server::ops
