#pragma once

// A real server on the demo installation for the client's tests: SQLite in a temporary folder, or a fresh
// PostgreSQL database when one can be had.

#include "core/data_layout.h"
#include "core/log.h"
#include "demo/demo_data.h"
#include "rpc/app_server.h"
#include "server/core/test_databases.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace zentio::server::testing {

// Null, with the reason in why, when the engine cannot be had; the caller skips then.
inline std::unique_ptr<AppServer> startDemoServer(TestEngine engine, const QTemporaryDir& dir,
                                                  const QString& demoPassword, QString* why) {
  setLogEnabled(false);
  QString url;
  if (engine == TestEngine::Sqlite) {
    url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("zentio.db"));
  } else {
    url = freshPostgresUrl(why);
    if (url.isEmpty()) return nullptr;
  }
  AppServerOptions options;
  options.databaseUrl = url;
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir.filePath(QStringLiteral("data"));
  auto server = std::make_unique<AppServer>(options);
  server->start();
  auto connection = server->database().acquire();
  loadDemoData(*connection, server->database().kind(), DataLayout(options.dataDir).filesDir,
               DemoPasswords{demoPassword});
  return server;
}

}  // namespace zentio::server::testing
