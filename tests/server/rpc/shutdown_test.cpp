// Stopping the server (what SIGTERM does) ends the statements that are running instead of waiting for them.

#include "support/server_fixture.h"

#include <grpcpp/grpcpp.h>

#include <libpq-fe.h>

#include <QElapsedTimer>

#include <future>
#include <thread>

namespace zentio::server::testing {
namespace {

const QString kTemporal = QStringLiteral("DtsPTemporal");

// SQLite: a count over a join of a hundred rows five times with themselves, which runs for minutes. PostgreSQL: a
// read that waits for a lock the administrator holds.
const char* const kSqliteSlow =
    "SELECT COUNT(*) AS N FROM BI_CARGO A, BI_CARGO B, BI_CARGO C, BI_CARGO D, BI_CARGO E WHERE A.COD_EMPR = 1";
const char* const kPostgresSlow = "SELECT * FROM BI_CARGO";

class ShutdownTest : public ServerFixture {
 protected:
  void TearDown() override {
    if (lock_) PQfinish(lock_);
    ServerFixture::TearDown();
  }

  void restartWithLongStatements() {
    server_->shutdown();
    AppServerOptions options;
    options.databaseUrl = url_;
    options.listen = QStringLiteral("127.0.0.1:0");
    options.dataDir = dir_.filePath(QStringLiteral("data"));
    options.statementTimeoutMs = 120000;
    server_ = std::make_unique<AppServer>(options);
    server_->start();
  }

  PGconn* lock_ = nullptr;
};

TEST_P(ShutdownTest, StoppingEndsARunningStatementWithinFiveSeconds) {
  restartWithLongStatements();
  auto client = loggedInClient(QStringLiteral("CNOMINA"), QStringLiteral("C"), QStringLiteral("all"));
  const bool postgres = GetParam() == TestEngine::Postgres;
  for (int i = 0; i < 100; ++i) {
    direct()->execute(QStringLiteral("INSERT INTO BI_CARGO (COD_EMPR, COD_CARG, NOM_CARG) VALUES (1, :C, 'Cargo')"),
                      {{QStringLiteral("C"), QString::number(i), db::FieldType::String}});
  }
  if (postgres) {
    lock_ = PQconnectdb(postgresAdminUrl(url_).toUtf8().constData());
    ASSERT_EQ(PQstatus(lock_), CONNECTION_OK);
    PQclear(PQexec(lock_, "BEGIN"));
    PQclear(PQexec(lock_, "LOCK TABLE bi_cargo IN ACCESS EXCLUSIVE MODE"));
  }
  std::promise<void> started;
  auto running = std::async(std::launch::async, [&] {
    started.set_value();
    try {
      client->open(kTemporal, QString::fromLatin1(postgres ? kPostgresSlow : kSqliteSlow));
    } catch (const AppServerError& e) {
      return e.message();
    }
    return QString();
  });
  started.get_future().wait();
  // Long enough for the statement to be running in the engine.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  if (running.wait_for(std::chrono::seconds(0)) != std::future_status::timeout) {
    FAIL() << "the statement was not slow: " << running.get().toStdString();
  }
  QElapsedTimer timer;
  timer.start();
  server_->shutdown();
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

INSTANTIATE_TEST_SUITE_P(Engines, ShutdownTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
