#pragma once

// A migrated database for one test, on SQLite (a temporary file) or PostgreSQL (a schema of its own in the test
// program's database, dropped afterwards), with a session and the suite's methods to call.

#include "engines/database.h"
#include "methods/method_registry.h"
#include "support/test_databases.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zentio::server::testing {

class SuiteTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads the demo installation (password from the fixture, never a real one).
  void loadDemo();

  Connection& connection() { return *connection_; }
  Database& database() { return *database_; }
  EngineKind engine() const { return database_->kind(); }
  // The folder the server serves files from.
  const QString& dataDir() const { return settings_.filesDir; }
  Session& session() { return session_; }

  // Calls a method as the server does: refused when it needs a login the session lacks.
  db::Variant call(const QString& method, std::vector<db::Variant>& args);
  // ProgramLogin with the request layout of the login; returns the answer array.
  db::Variant login(const QString& user, const QString& password, int company = 1,
                    const QString& program = QStringLiteral("ZNmVorel"));

  std::int64_t count(const QString& sql, const std::vector<Param>& params = {});

  static const QString& demoPassword();

 private:
  QTemporaryDir dir_;
  std::unique_ptr<Database> database_;
  std::shared_ptr<Connection> connection_;
  Session session_;
  ServerSettings settings_;
  MethodRegistry registry_;
};

// Instantiates a suite for both engines, named after them.
#define ZENTIO_BOTH_ENGINES(Suite)                                        \
  INSTANTIATE_TEST_SUITE_P(                                               \
      Engines, Suite,                                                     \
      ::testing::Values(::zentio::server::testing::TestEngine::Sqlite,    \
                        ::zentio::server::testing::TestEngine::Postgres), \
      [](const auto& suiteParam) { return ::zentio::server::testing::engineName(suiteParam.param); })

}  // namespace zentio::server::testing
