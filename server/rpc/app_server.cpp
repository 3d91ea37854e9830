#include "rpc/app_server.h"

#include "core/call_context.h"
#include "core/data_layout.h"
#include "core/log.h"
#include "methods/suite_methods.h"
#include "rpc/bridge_service.h"
#include "rpc/health_service.h"
#include "rpc/service.h"
#include "schema/migrations.h"

#include <grpcpp/grpcpp.h>

#include <QFile>

#include <algorithm>
#include <stdexcept>

namespace zentio::server {

namespace {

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
  QString host;
  if (hostPort.startsWith(u'[')) {
    host = hostPort.mid(1, hostPort.indexOf(u']') - 1);
  } else {
    const qsizetype colon = hostPort.lastIndexOf(u':');
    host = colon < 0 ? hostPort : hostPort.left(colon);
  }
  host = host.toLower();
  return host == u"localhost" || host == u"::1" || host.startsWith(u"127.");
}

bool isKnownServerClass(const QString& classId, const QString& progId) {
  auto is = [&](const char* id, const char* prog) {
    return classId.compare(QString::fromLatin1(id), Qt::CaseInsensitive) == 0 &&
           progId.compare(QString::fromLatin1(prog), Qt::CaseInsensitive) == 0;
  };
  return is(kServerClassId, kServerProgId) || is(kBridgeClassId, kBridgeProgId);
}

struct AppServer::Impl {
  AppServerOptions options;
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

AppServer::~AppServer() {
  shutdown();
}

void AppServer::start() {
  Impl& d = *impl_;
  const AppServerOptions& o = d.options;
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
  QString databaseUrl = o.databaseUrl;
  if (!o.dataDir.isEmpty()) {
    const DataLayout layout(o.dataDir);
    if (databaseUrl.isEmpty()) databaseUrl = QStringLiteral("sqlite:") + layout.defaultDatabase;
    prepareDataFolder(layout, o.databaseUrl.isEmpty(), sqlitePathOf(databaseUrl));
    d.settings.filesDir = layout.filesDir;
  }
  if (databaseUrl.isEmpty()) throw std::runtime_error("No database: give --db or --data-dir");
  if (const QString sqlite = sqlitePathOf(databaseUrl); !sqlite.isEmpty()) {
    d.settings.databaseFiles = sqliteFilesOf(sqlite);
  }
  d.settings.statementDeadline = std::chrono::milliseconds(std::max(1, o.statementTimeoutMs));

  d.database = Database::open(databaseUrl);
  if (o.migrate) {
    std::shared_ptr<Connection> connection = d.database->acquire();
    migrate(*connection, d.database->kind());
  }
  d.database->checkServable(o.allowSuperuser);
  if (o.bridge) {
    d.service = std::make_unique<rpc::BridgeService>(*d.database);
  } else {
    registerSuiteMethods(d.methods);
    d.service = std::make_unique<rpc::AppServerService>(*d.database, d.methods, d.settings);
  }

  std::shared_ptr<grpc::ServerCredentials> credentials;
  if (tls) {
    grpc::SslServerCredentialsOptions ssl;
    ssl.pem_key_cert_pairs.push_back({readFile(o.tlsKeyFile, "TLS key"), readFile(o.tlsCertFile, "TLS certificate")});
    credentials = grpc::SslServerCredentials(ssl);
  } else {
    credentials = grpc::InsecureServerCredentials();
  }
  grpc::ServerBuilder builder;
  builder.AddListeningPort(o.listen.toStdString(), credentials, &d.port);
  builder.RegisterService(d.service.get());
  d.health = rpc::makeHealthService(std::make_shared<ops::CachedProbe>(
      [databaseUrl] { return ops::probeDatabase(databaseUrl); }, std::chrono::seconds(1)));
  builder.RegisterService(d.health.get());
  builder.SetMaxReceiveMessageSize(256 * 1024 * 1024);
  builder.SetMaxSendMessageSize(256 * 1024 * 1024);
  d.server = builder.BuildAndStart();
  if (!d.server || d.port == 0) {
    throw std::runtime_error(QStringLiteral("Cannot listen on %1").arg(o.listen).toStdString());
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

void AppServer::shutdown() {
  if (impl_->server) {
    // Statements still running end now, so the calls answer and the server stops within the grace period.
    if (impl_->database) impl_->database->interrupt(true);
    impl_->server->Shutdown(std::chrono::system_clock::now() + std::chrono::seconds(3));
    impl_->server->Wait();
    if (impl_->database) impl_->database->interrupt(false);
    impl_->server.reset();
    logEvent("stopped");
  }
}

Database& AppServer::database() {
  return *impl_->database;
}

}  // namespace zentio::server
