#pragma once

// zentio-appserver as a library: the gRPC service over a database, started in-process by main() and by tests.

#include "auth/call_context.h"
#include "wire/server_identity.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

namespace zentio::server {

class Database;

struct AppServerOptions {
  QString databaseUrl;  // "sqlite:PATH" or "postgresql://..."; empty: <dataDir>/db/zentio.db
  QString listen = QStringLiteral("127.0.0.1:8211");  // port 0 picks a free one
  QString dataDir;      // see core/data_layout.h: the database and the served files in separate folders
  QString tlsCertFile;  // PEM; TLS is required for any listen address that is not loopback
  QString tlsKeyFile;
  QByteArray secretKey;   // 32 bytes from --secret-key-file, never built in
  QString cardKeyFile;    // the card signing key; empty: <dataDir>/db/card-signing.key (made at first start)
  bool signCards = true;  // false: cards are numbered without a signed record (the benchmark's baseline)
  bool logStatements = false;
  int statementTimeoutMs = 30000;  // a client statement running longer is ended
  int countTimeoutMs = 3000;       // a count of an open's rows running longer is ended
  bool migrate = true;             // bring the schema to the newest version at start
  bool bridge = false;             // forward every call to the server Set_Appserver names
  bool allowSuperuser = false;     // PostgreSQL: serve even when connected as a superuser (tests only)
  LoginLimits loginLimits;
  int anonymousSessionSeconds = 5 * 60;
  int applyOutcomeHours = 24;
  int housekeepingSeconds = 60;  // how often expired sessions, login counts and apply outcomes are purged
  int metricsLogSeconds = 60;    // how often the call counters go to the log
  QString faultPoint;            // tests: where the server ends itself as a crash would (see ServerSettings)
};

class AppServer {
 public:
  explicit AppServer(AppServerOptions options);
  ~AppServer();
  AppServer(const AppServer&) = delete;
  AppServer& operator=(const AppServer&) = delete;

  // Opens the database, migrates it, and listens. Throws std::runtime_error with the reason it cannot start.
  void start();
  int port() const;
  void wait();
  void shutdown();
  Database& database();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// "127.0.0.1:8211", "localhost:1", "[::1]:2": addresses only this machine can reach, by what the host resolves to.
bool isLoopbackListen(const QString& hostPort);

// The caller's IP address from the peer text gRPC reports ("ipv4:10.0.0.7:51234", "ipv6:[::1]:51234"), parsed
// and written in its standard form; empty when the peer is no IP address.
QString peerAddressOf(const std::string& grpcPeer);

// The server identities the module connects to; anything else is a class that is not registered.
bool isKnownServerClass(const QString& classId, const QString& progId);

}  // namespace zentio::server
