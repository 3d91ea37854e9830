/*
 * Starts, runs and stops a gRPC server over one database, serving either the suite's methods or a
 * bridge to another server. start() checks the options, opens the database and settles its schema,
 * builds the services on it, listens, and only then starts the periodic threads. Everything lives
 * in Impl, which those threads and the running server borrow, so shutdown() has to stop both
 * before Impl goes. The free functions sort addresses and class identities for this code and for
 * the bridge.
 */
#include "rpc/app_server.h"

#include "auth/call_context.h"
#include "engines/log.h"
#include "methods/card_code.h"
#include "methods/card_key.h"
#include "methods/suite_methods.h"
#include "ops/data_layout.h"
#include "ops/server_status.h"
#include "rpc/bridge_service.h"
#include "rpc/health_service.h"
#include "rpc/housekeeping.h"
#include "rpc/service.h"
#include "schema/change_generation.h"
#include "schema/migrations.h"
#include "wire/app_server_client.h"

#include <grpcpp/grpcpp.h>

#include <QFile>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zentio::server {

namespace {

// The bytes are passed on unchanged. `what` only names the file in the error, which ends start()
// when a TLS file cannot be opened.
std::string readFile(const QString& path, const char* what) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw std::runtime_error(
        QStringLiteral("Cannot read the %1 file %2").arg(QString::fromUtf8(what), path).toStdString());
  }
  return file.readAll().toStdString();
}

}  // namespace

bool isLoopbackListen(const QString& hostPort) {
  return resolvesToLoopback(hostOfTarget(hostPort));
}

// gRPC may percent-encode the peer, so "ipv6:%5B::1%5D:51234" is decoded first, then cut at the
// first colon into the scheme "ipv6" and the rest "[::1]:51234". A peer of another scheme, such as
// a unix socket, gives an empty string.
QString peerAddressOf(const std::string& grpcPeer) {
  const QString peer = QUrl::fromPercentEncoding(QByteArray::fromStdString(grpcPeer));
  const qsizetype colon = peer.indexOf(u':');
  if (colon < 0) return {};
  const QString scheme = peer.left(colon);
  const int family = scheme == u"ipv4" ? AF_INET : scheme == u"ipv6" ? AF_INET6 : AF_UNSPEC;
  if (family == AF_UNSPEC) return {};
  const QByteArray host = hostOfTarget(peer.mid(colon + 1)).toLatin1();
  // in6_addr is the larger of the two address forms, so the buffer holds either family.
  unsigned char address[sizeof(in6_addr)];
  if (::inet_pton(family, host.constData(), address) != 1) return {};
  char text[INET6_ADDRSTRLEN];
  // Writing the parsed bytes back gives one spelling per address: 0:0:0:0:0:0:0:1 comes out as
  // ::1, so callers can compare the texts.
  if (!::inet_ntop(family, address, text, sizeof text)) return {};
  return QString::fromLatin1(text);
}

// Both ids must belong to the same pair, in any letter case; the server's class id with the
// bridge's prog id is refused.
bool isKnownServerClass(const QString& classId, const QString& progId) {
  auto is = [&](const char* id, const char* prog) {
    return classId.compare(QString::fromLatin1(id), Qt::CaseInsensitive) == 0 &&
           progId.compare(QString::fromLatin1(prog), Qt::CaseInsensitive) == 0;
  };
  return is(kServerClassId, kServerProgId) || is(kBridgeClassId, kBridgeProgId);
}

// Members are destroyed in reverse order: the gRPC server before the services registered with it,
// and those before the database, methods, settings and metrics they were built on. Keep that order
// when adding members.
struct AppServer::Impl {
  AppServerOptions options;
  // The server's own periodic work (housekeeping, the counters to the log), until the server stops.
  std::vector<std::thread> periodic;
  std::mutex mutex;
  std::condition_variable stopping;
  bool stopped = false;

  // Runs work after each interval, so the first run comes one interval after the start, not at
  // once. The pause is counted from the end of the work, and 0 or negative seconds become 1.
  void every(int seconds, const std::function<void()>& work) {
    const auto interval = std::chrono::seconds(std::max(1, seconds));
    std::unique_lock lock(mutex);
    // wait_for gives the value of `stopped`: false after a timeout runs the work, true ends the
    // loop. The flag is also tested before sleeping, so a stop set during the work is seen on
    // return.
    while (!stopping.wait_for(lock, interval, [this] { return stopped; })) {
      lock.unlock();
      work();
      lock.lock();
    }
  }
  void housekeeping() {
    // An exception leaving a periodic thread would end the process, so a failed purge is logged
    // and the next interval tries again.
    try {
      std::shared_ptr<Connection> connection = database->acquire();
      purgeExpired(*connection, settings);
    } catch (const std::exception& e) {
      logEvent("housekeeping", {{"status", QStringLiteral("error")}, {"error", QString::fromUtf8(e.what())}});
    }
  }
  // The counters go to the log even while the database does not answer; then without what only it knows.
  void logMetrics() {
    std::shared_ptr<Connection> connection;
    try {
      connection = database->acquire();
      ops::logStatus(
          ops::collectStatus(metrics, database->engineWord(), connection.get(), settings.anonymousSessionSeconds));
    } catch (const std::exception&) {
      // A null connection is passed even if acquire() worked and a later step failed, so the
      // second try does not ask the same connection again.
      ops::logStatus(ops::collectStatus(metrics, database->engineWord(), nullptr, settings.anonymousSessionSeconds));
    }
  }
  ops::CallMetrics metrics;
  std::unique_ptr<Database> database;
  MethodRegistry methods;
  ServerSettings settings;
  std::unique_ptr<grpc::Service> service;
  std::unique_ptr<grpc::Service> health;
  std::unique_ptr<grpc::Server> server;
  int port = 0;
};

AppServer::AppServer(AppServerOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
}

// After an explicit shutdown() this finds no threads and no server, and does nothing more.
AppServer::~AppServer() {
  shutdown();
}

void AppServer::start() {
  Impl& d = *impl_;
  const AppServerOptions& o = d.options;
  // One file alone already counts as TLS, so a forgotten second file stops the start instead of
  // falling back to plain text.
  const bool tls = !o.tlsCertFile.isEmpty() || !o.tlsKeyFile.isEmpty();
  if (tls && (o.tlsCertFile.isEmpty() || o.tlsKeyFile.isEmpty())) {
    throw std::runtime_error("TLS needs both --tls-cert and --tls-key");
  }
  if (!tls && !isLoopbackListen(o.listen)) {
    throw std::runtime_error(
        QStringLiteral("Refusing to listen on %1 without TLS: give --tls-cert and --tls-key, or listen on loopback")
            .arg(o.listen)
            .toStdString());
  }
  if (!o.secretKey.isEmpty() && o.secretKey.size() != 32) throw std::runtime_error("The secret key must be 32 bytes");

  d.settings.secretKey = o.secretKey;
  d.settings.logStatements = o.logStatements;
  d.settings.loginLimits = o.loginLimits;
  d.settings.anonymousSessionSeconds = o.anonymousSessionSeconds;
  d.settings.applyOutcomeHours = o.applyOutcomeHours;
  d.settings.faultPoint = o.faultPoint;
  // A copy, so that o.databaseUrl still tells below whether the caller named a database or the
  // default was taken.
  QString databaseUrl = o.databaseUrl;
  if (!o.dataDir.isEmpty()) {
    const DataLayout layout(o.dataDir);
    if (databaseUrl.isEmpty()) databaseUrl = layout.defaultDatabaseUrl();
    prepareDataFolder(layout, o.databaseUrl.isEmpty(), sqlitePathOf(databaseUrl));
    d.settings.filesDir = layout.filesDir;
  }
  // An explicit key file wins over the one in the data folder. With neither, or with signCards
  // off, cardKey stays unset.
  if (const QString keyFile = !o.cardKeyFile.isEmpty() ? o.cardKeyFile
                              : o.dataDir.isEmpty()    ? QString()
                                                       : cards::cardKeyPath(o.dataDir);
      o.signCards && !keyFile.isEmpty()) {
    d.settings.cardKey = std::make_shared<const cards::SigningKey>(cards::loadOrCreateCardKey(keyFile));
  }
  if (databaseUrl.isEmpty()) throw std::runtime_error("No database: give --db or --data-dir");
  if (const QString sqlite = sqlitePathOf(databaseUrl); !sqlite.isEmpty()) {
    d.settings.databaseFiles = sqliteFilesOf(sqlite);
  }
  // A timeout of 0 or less becomes 1 ms; it does not mean unlimited.
  d.settings.statementDeadline = std::chrono::milliseconds(std::max(1, o.statementTimeoutMs));
  d.settings.countDeadline = std::chrono::milliseconds(std::max(1, o.countTimeoutMs));

  d.database = Database::open(databaseUrl);
  // No statement outwaits a client statement's deadline for a lock, the transaction's own BEGIN included.
  d.database->setLockWait(std::min(std::chrono::milliseconds(15000), d.settings.statementDeadline));
  {
    std::shared_ptr<Connection> connection = d.database->acquire();
    if (o.migrate) {
      migrate(*connection, d.database->kind());
    } else {
      requireKnownSchema(*connection);
    }
    // Sessions are kept in memory only where the database raises the change generation.
    d.settings.keepSessions = databaseSchemaVersion(*connection) >= schema::kChangeGenerationSchema;
  }
  d.database->checkServable(o.allowSuperuser);
  if (o.bridge) {
    d.service = std::make_unique<rpc::BridgeService>(*d.database);
  } else {
    registerSuiteMethods(d.methods);
    d.service = std::make_unique<rpc::AppServerService>(*d.database, d.methods, d.settings, d.metrics);
  }

  std::shared_ptr<grpc::ServerCredentials> credentials;
  if (tls) {
    grpc::SslServerCredentialsOptions ssl;
    // gRPC's pair takes the private key first and the certificate chain second. Both are strings,
    // so swapping them would still compile.
    ssl.pem_key_cert_pairs.push_back({readFile(o.tlsKeyFile, "TLS key"), readFile(o.tlsCertFile, "TLS certificate")});
    credentials = grpc::SslServerCredentials(ssl);
  } else {
    credentials = grpc::InsecureServerCredentials();
  }
  grpc::ServerBuilder builder;
  // BuildAndStart() writes the bound port into d.port, which is how port() knows the number picked
  // for port 0.
  builder.AddListeningPort(o.listen.toStdString(), credentials, &d.port);
  builder.RegisterService(d.service.get());
  // The probe outlives start(), so it holds its own copy of the URL.
  d.health = rpc::makeHealthService(std::make_shared<ops::CachedProbe>(
      [databaseUrl] { return ops::probeDatabase(databaseUrl); }, std::chrono::seconds(1)));
  builder.RegisterService(d.health.get());
  // Clients ping a connection while their calls wait (kKeepaliveMs); more often than gRPC allows by default.
  builder.AddChannelArgument(GRPC_ARG_HTTP2_MIN_RECV_PING_INTERVAL_WITHOUT_DATA_MS, kKeepaliveMs / 2);
  builder.AddChannelArgument(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 1);
  // gRPC's default limit for received messages is 4 MB, too little for large applies.
  builder.SetMaxReceiveMessageSize(256 * 1024 * 1024);
  builder.SetMaxSendMessageSize(256 * 1024 * 1024);
  d.server = builder.BuildAndStart();
  if (!d.server || d.port == 0) {
    throw std::runtime_error(QStringLiteral("Cannot listen on %1").arg(o.listen).toStdString());
  }
  // A bridge's sessions never log in there: only a server purges them.
  if (!o.bridge) {
    // Started last, so a start that fails earlier leaves no thread to join. Both threads use Impl
    // by reference until shutdown() joins them.
    d.periodic.emplace_back([&d] { d.every(d.options.housekeepingSeconds, [&d] { d.housekeeping(); }); });
    d.periodic.emplace_back([&d] { d.every(d.options.metricsLogSeconds, [&d] { d.logMetrics(); }); });
  }
  logEvent("listening", {{"address", o.listen},
                         {"port", QString::number(d.port)},
                         {"engine", d.database->engineWord()},
                         {"tls", tls ? QStringLiteral("on") : QStringLiteral("off")},
                         {"bridge", o.bridge ? QStringLiteral("on") : QStringLiteral("off")}});
}

int AppServer::port() const {
  return impl_->port;
}

void AppServer::wait() {
  if (impl_->server) impl_->server->Wait();
}

// The periodic threads end first, while the database still serves their last run; then the calls
// are ended and the server is let go. Calling it before start() or twice is harmless.
void AppServer::shutdown() {
  if (!impl_->periodic.empty()) {
    {
      // Set under the mutex, so a thread that has just tested the flag and is about to sleep
      // cannot miss the notification.
      std::lock_guard lock(impl_->mutex);
      impl_->stopped = true;
    }
    impl_->stopping.notify_all();
    for (std::thread& thread : impl_->periodic) thread.join();
    impl_->periodic.clear();
  }
  if (impl_->server) {
    // Statements still running end now, so the calls answer and the server stops within the grace period.
    if (impl_->database) impl_->database->interrupt(true);
    // Calls still open after 3 seconds are cancelled by gRPC.
    impl_->server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(3));
    impl_->server->Wait();
    if (impl_->database) impl_->database->interrupt(false);
    impl_->server.reset();
    logEvent("stopped");
  }
}

// Valid only once start() has opened the database; before that the pointer is null.
Database& AppServer::database() {
  return *impl_->database;
}

}  // namespace zentio::server
