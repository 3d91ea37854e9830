// SIGTERM stops the real server process within 5 s while a client statement is still running: the statement is
// ended, the call answers and the process exits cleanly.

#include "process_fixture.h"

#include <libpq-fe.h>

#include <QElapsedTimer>

#include <algorithm>
#include <csignal>
#include <future>
#include <thread>

namespace zentio::server::testing {
namespace {

// SQLite: a count that never ends, which the authoriser lets a client run. PostgreSQL: a read that waits for a
// lock the administrator holds.
const char* const kSqliteSlow =
    "WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R) SELECT COUNT(*) AS N FROM R";
const char* const kPostgresSlow = "SELECT * FROM BI_CARGO";

class SignalTest : public ProcessServerTest {
 protected:
  void TearDown() override {
    if (lock_) PQfinish(lock_);
    ProcessServerTest::TearDown();
  }
  PGconn* lock_ = nullptr;
};

TEST_P(SignalTest, SigtermStopsTheServerWithinFiveSecondsDuringARunningStatement) {
  // Statements may run for two minutes: only the signal ends this one.
  startServer({QStringLiteral("--statement-timeout"), QStringLiteral("120")});
  auto client = loggedInClient();
  const bool postgres = GetParam() == TestEngine::Postgres;
  if (postgres) {
    lock_ = PQconnectdb(postgresAdminUrl(url_).toUtf8().constData());
    ASSERT_EQ(PQstatus(lock_), CONNECTION_OK);
    PQclear(PQexec(lock_, "BEGIN"));
    PQclear(PQexec(lock_, "LOCK TABLE bi_cargo IN ACCESS EXCLUSIVE MODE"));
  }
  auto running = std::async(std::launch::async, [&] {
    try {
      client->open(QStringLiteral("DtsPTemporal"), QString::fromLatin1(postgres ? kPostgresSlow : kSqliteSlow));
    } catch (const AppServerError& e) {
      return e.message();
    }
    return QStringLiteral("the statement ended by itself");
  });
  // Long enough for the statement to be running in the engine.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  ASSERT_EQ(running.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << running.get().toStdString();
  QElapsedTimer timer;
  timer.start();
  server_.signal(SIGTERM);
  ASSERT_TRUE(server_.waitForExit(5000)) << server_.log().toStdString();
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_TRUE(server_.exitedNormally());
  EXPECT_EQ(server_.exitCode(), 0) << server_.log().toStdString();
  EXPECT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  const QString log = server_.log();
  EXPECT_TRUE(log.contains(QStringLiteral("event=stopped"))) << log.toStdString();
}

// The log is written off the calls' path: a burst of calls stopped at once by SIGTERM still has every call's line,
// and the server's last line after them.
TEST_P(SignalTest, EveryLineOfABurstReachesTheLogWhenTheServerStopsRightAfterIt) {
  startServer();
  constexpr int kThreads = 4;
  constexpr int kOpens = 50;
  std::vector<std::future<void>> burst;
  burst.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    burst.push_back(std::async(std::launch::async, [&] {
      auto client = loggedInClient();
      for (int i = 0; i < kOpens; ++i) client->open(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT 1 AS N"));
    }));
  }
  for (auto& f : burst) f.get();
  server_.signal(SIGTERM);
  ASSERT_TRUE(server_.waitForExit(5000));
  const QStringList lines = server_.log().split(u'\n', Qt::SkipEmptyParts);
  const auto opens = std::count_if(lines.begin(), lines.end(),
                                   [](const QString& line) { return line.contains(QStringLiteral("event=open ")); });
  EXPECT_EQ(opens, kThreads * kOpens);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.back().contains(QStringLiteral("event=stopped"))) << lines.back().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SignalTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
