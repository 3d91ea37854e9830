/*
 * Starts an AppServer inside the test process on a new database and fills it with the demo data.
 * The data is loaded over a connection acquired from the started server, into the same files
 * folder that the server's dataDir gives.
 */
#include "support/demo_server.h"

#include "ops/data_layout.h"

#include <QRandomGenerator>

namespace zentio::server::testing {

const QString& demoPassword() {
  static const QString password = QStringLiteral("d-%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
  return password;
}

std::unique_ptr<AppServer> startDemoServer(TestEngine engine, const QTemporaryDir& dir, const QString& demoPassword,
                                           QString* why) {
  // Logging stays off after the return, on the null path too; the caller turns it on again.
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
  // Port 0 lets the system choose a free port, which the caller reads from port().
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
