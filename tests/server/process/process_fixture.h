#pragma once

// A zentio-appserver process over a data folder of the test's own (SQLite in its default place, or this
// program's PostgreSQL database), with one user of company 1 who may do everything on "ZNmVorel".

#include "server/process/server_process.h"
#include "support/test_databases.h"

#include "engines/database.h"
#include "wire/app_server_client.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

namespace zentio::server::testing {

class ProcessServerTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override;
  void TearDown() override;

  QString dataDir() const { return dir_.filePath(QStringLiteral("data")); }
  // The SQLite database file; empty on PostgreSQL.
  QString databaseFile() const;
  // Starts (or starts again) the server with these options besides the data folder and database; samePort: where
  // it listened before, so that clients connected to it find it again.
  void startServer(const QStringList& extra = {}, bool samePort = false);
  std::unique_ptr<AppServerClient> connectedClient();
  // A logged-in session of the test's user; `password` empty: the right one.
  std::unique_ptr<AppServerClient> loggedInClient();
  // The login answer's message (index 3): empty when the login was accepted.
  QString loginMessage(AppServerClient& client, const QString& user, const QString& password);
  // A connection of the test process itself (another process than the server's).
  std::shared_ptr<Connection> direct();
  int count(const QString& sql);

  QTemporaryDir dir_;
  QString url_;
  QString password_;
  ServerProcess server_;
  std::unique_ptr<Database> database_;
  QStringList extra_;
};

inline const QString kUser = QStringLiteral("PROCESO");

// A new card request of company 1 for an employee (the database numbers the request).
DeltaRecord cardInsert(int employee, const QString& name);

}  // namespace zentio::server::testing
