#pragma once

// Sessions live in table ZN_SESION so that any server sharing the database can serve the next call. The table
// keeps a hash of the token, never the token itself: reading the table does not let anyone take over a session.

#include "auth/call_context.h"

#include <QDateTime>

#include <optional>

namespace zentio::server {

// A new random token (64 hexadecimal characters).
QString newSessionToken();
// What ZN_SESION.TOK_SESI stores for a token.
QString sessionKey(const QString& token);

// Issues a token into session.token and stores the session.
void createSession(Connection& connection, Session& session);
inline constexpr int kSessionIdleLimitSeconds = 12 * 3600;
inline constexpr int kAnonymousSessionSeconds = 5 * 60;

// A session as stored, with its clocks.
struct StoredSession {
  Session session;
  QDateTime created;
  QDateTime lastUse;
};
std::optional<StoredSession> loadStoredSession(Connection& connection, const QString& token,
                                               int idleLimitSeconds = kSessionIdleLimitSeconds,
                                               int anonymousLimitSeconds = kAnonymousSessionSeconds);
// Whether a session with these clocks is still live at `now` by those limits.
bool sessionLive(bool authenticated, const QDateTime& created, const QDateTime& lastUse, const QDateTime& now,
                 int idleLimitSeconds, int anonymousLimitSeconds);
// The idle clock is kept to the minute: true when a use at `now` must write it.
bool idleClockDue(const QDateTime& lastUse, const QDateTime& now);
void touchSession(Connection& connection, const QString& token, const QDateTime& now);

// The session of a token; empty when unknown, idle longer than the limit, or not logged in longer than the
// anonymous limit after connect (then it is removed).
std::optional<Session> loadSession(Connection& connection, const QString& token,
                                   int idleLimitSeconds = kSessionIdleLimitSeconds,
                                   int anonymousLimitSeconds = kAnonymousSessionSeconds);
// Removes the sessions past those limits: run at connect and on the server's housekeeping timer.
void purgeSessions(Connection& connection, int anonymousLimitSeconds, int idleLimitSeconds = kSessionIdleLimitSeconds);
// The sessions in the database that are still live by those limits, of every server sharing it.
struct SessionCount {
  int open = 0;
  int loggedIn = 0;
};
SessionCount countSessions(Connection& connection, int anonymousLimitSeconds,
                           int idleLimitSeconds = kSessionIdleLimitSeconds);
void saveSession(Connection& connection, const Session& session);
void removeSession(Connection& connection, const QString& token);

}  // namespace zentio::server
