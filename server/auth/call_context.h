#pragma once

// What a late-bound method sees of the server: the database, the caller's session and the server's settings.

#include "db/variant.h"
#include "engines/database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace zentio::server {

namespace cards {
class SigningKey;
}

// One connected client. Created at connect (not yet logged in); ProgramLogin fills the user and marks it
// authenticated. Kept in table ZN_SESION so that several servers can share one database.
struct Session {
  QString token;     // random, issued at connect, sent by the client on every later call
  QString classId;   // class identifier the client connected to
  QString progId;    // programmatic identifier the client connected to
  QString computer;  // the client's computer name
  QString user;      // COD_USUA once logged in
  QString program;   // program (form) the user logged into, e.g. "ZNmVorel"
  std::int16_t company = 0;
  bool authenticated = false;
  QString bridgeKind;    // Set_Appserver: connection kind
  QString bridgeTarget;  // Set_Appserver: the real server's computer name
  QString peerAddress;   // this call's client IP address as the connection reports it (never stored)
};

// Failed logins: after delayAfterFailures a key (user, client address) waits firstDelayMs before its next attempt,
// doubling with each failure up to maxDelayMs; after lockAfterFailures the user is locked for lockSeconds.
struct LoginLimits {
  int delayAfterFailures = 5;
  int lockAfterFailures = 10;
  int firstDelayMs = 1000;
  int maxDelayMs = 60000;
  int lockSeconds = 15 * 60;
};

struct ServerSettings {
  QString filesDir;           // the folder GetFile and ValidarImagen serve (<data-dir>/files)
  QStringList databaseFiles;  // the SQLite database and its companions, which are never served
  QByteArray secretKey;       // 32 bytes: encrypts secrets at rest (never stored in the database)
  // Signs the record of every card numbered (methods/card_key.h); none: cards are numbered without a code.
  std::shared_ptr<const cards::SigningKey> cardKey;
  bool logStatements = false;
  std::chrono::milliseconds statementDeadline{30000};  // a client statement running longer is ended
  std::chrono::milliseconds countDeadline{3000};       // a count of an open's rows running longer is ended
  LoginLimits loginLimits;
  int anonymousSessionSeconds = 5 * 60;  // a session that has not logged in ends this long after connect
  int applyOutcomeHours = 24;            // how long the outcome of an apply can be asked for
  bool keepSessions = false;             // sessions and grants kept in memory (the schema has ZN_GENER)
  // Tests only: "apply-before-commit" or "apply-after-commit" ends the process there with SIGKILL, as a crash
  // or a power cut would, to show that the client learns the outcome of its apply.
  QString faultPoint;
};

struct UserGrants;

struct CallContext {
  Database& database;
  Connection& connection;
  Session& session;
  const ServerSettings& settings;
  // The session's grants as the server keeps them; empty: read from the database when first needed.
  std::shared_ptr<const UserGrants> grants = nullptr;
  // Where an open reports the change generation its statement's transaction saw (see session_cache.h); null: the
  // call was checked against the database before it ran.
  std::int64_t* generation = nullptr;
};

}  // namespace zentio::server
