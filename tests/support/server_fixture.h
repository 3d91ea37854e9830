#pragma once

// A real zentio-appserver in-process on a free loopback port, over a temporary SQLite file or this program's
// PostgreSQL test database, with users made for the test and a client helper that logs them in.

#include "support/test_databases.h"

#include "engines/database.h"
#include "rpc/app_server.h"
#include "wire/app_server_client.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace zentio::server::testing {

class ServerFixture : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Starts the server on url_ with statementTimeoutMs_, shutting down the one running first.
  void startServer();

  QString target() const { return QStringLiteral("127.0.0.1:%1").arg(server_->port()); }
  std::unique_ptr<AppServerClient> connectedClient();
  // A user of company 1 with the given grant on "ZNmVorel" ("all", "consult", "SSNS"...), logged in.
  std::unique_ptr<AppServerClient> loggedInClient(const QString& user, const QString& type, const QString& rights);
  void makeUser(const QString& user, const QString& type, const QString& rights);

  std::shared_ptr<Connection> direct() { return server_->database().acquire(); }
  int count(const QString& sql);

  int statementTimeoutMs_ = 30000;  // a fixture may lower it before SetUp
  int metricsLogSeconds_ = 60;      // likewise
  int countTimeoutMs_ = 3000;       // likewise
  QTemporaryDir dir_;
  QString url_;
  QString password_;
  std::unique_ptr<AppServer> server_;
};

}  // namespace zentio::server::testing
