// A general group update of 1,000 requests is one transaction with its before-images and its log row: a server
// killed (SIGKILL) while the statement runs, or after it ran and before its commit, leaves every row as it was,
// no log row and nothing to undo, once the server is back.

#include "process_fixture.h"

#include <QElapsedTimer>

#include <chrono>
#include <future>

namespace zentio::server::testing {
namespace {

constexpr int kRows = 1000;

class GroupKillTest : public ProcessServerTest {
 protected:
  void SetUp() override {
    ProcessServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    auto c = direct();
    Transaction transaction(*c);
    for (int i = 1; i <= kRows; ++i) {
      c->execute(QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, TIP_REGI, COD_EMPL, RMT_SOLI, OBS_ERVA) VALUES "
                                "(1, 'E', :COD_EMPL, :RMT_SOLI, 'Original')"),
                 {{QStringLiteral("COD_EMPL"), db::Variant(static_cast<double>(1000 + i)), db::FieldType::Float},
                  {QStringLiteral("RMT_SOLI"), db::Variant(static_cast<std::int32_t>(i)), db::FieldType::Integer}});
    }
    transaction.commit();
  }

  // The update as a client sends it; `slow`: a condition that makes the engine work a while on every row, so that
  // the statement is still running when the server is killed.
  static db::Variant request(bool slow) {
    QString statement = QStringLiteral(
        "UPDATE NM_VOREL SET OBS_ERVA = 'Cambiado', ACT_USUA = :PST_COD_USUA "
        "WHERE COD_EMPR = 1");
    if (slow) {
      statement += QStringLiteral(
          " AND (SELECT COUNT(*) FROM NM_VOREL A, NM_VOREL B WHERE B.RMT_SOLI <= 80 AND "
          "A.RMT_SOLI + B.RMT_SOLI <> NM_VOREL.RMT_SOLI) >= 0");
    }
    return db::Variant::arrayOf({db::Variant(statement), db::Variant(kUser)});
  }

  // Every row as it was, no log row, no change recorded, no images, and the restarted server offers no undo.
  void expectNothingChanged() {
    EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE OBS_ERVA = 'Original' AND ACT_USUA IS NULL")), kRows);
    EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE OBS_ERVA = 'Cambiado'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM GN_LOGBO")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM ZN_CAMBI")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM ZN_IMAGE")), 0);
    startServer({}, true);
    auto client = loggedInClient();
    std::vector<db::Variant> last = {db::Variant(), db::Variant(QString())};
    EXPECT_EQ(client->invoke(QStringLiteral("UltimoCambioGrupo"), last).toInt(), 0);
    // The same update runs whole on the server started again, and can be undone.
    std::vector<db::Variant> args = {request(false), db::Variant(), db::Variant(QString())};
    ASSERT_EQ(client->invoke(QStringLiteral("EjecutarSQL"), args).toInt(), 1) << args[2].toString().toStdString();
    EXPECT_EQ(args[1].toInt(), kRows);
    std::vector<db::Variant> undo = {db::Variant(QString()), db::Variant(), db::Variant(QString())};
    ASSERT_EQ(client->invoke(QStringLiteral("DeshacerCambioGrupo"), undo).toInt(), 1)
        << undo[2].toString().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE OBS_ERVA = 'Original' AND ACT_USUA IS NULL")), kRows);
  }
};

TEST_P(GroupKillTest, KilledWhileTheStatementRunsNoRowChanges) {
  auto client = loggedInClient();
  auto running = std::async(std::launch::async, [&client] {
    std::vector<db::Variant> args = {request(true), db::Variant(), db::Variant(QString())};
    try {
      client->invoke(QStringLiteral("EjecutarSQL"), args);
      return QStringLiteral("answered: ") + args[2].toString();
    } catch (const AppServerError& e) {
      return e.connectionLost() ? QString() : e.message();
    }
  });
  // The statement takes seconds; it is still at work when the server dies.
  ASSERT_EQ(running.wait_for(std::chrono::milliseconds(800)), std::future_status::timeout)
      << "the slow update ended too soon to be killed in its middle";
  server_.kill();
  EXPECT_EQ(running.get(), QString());
  expectNothingChanged();
}

TEST_P(GroupKillTest, KilledAfterTheStatementRanAndBeforeItsCommitNoRowChanges) {
  startServer({QStringLiteral("--fault-point"), QStringLiteral("group-before-commit")});
  auto client = loggedInClient();
  std::vector<db::Variant> args = {request(false), db::Variant(), db::Variant(QString())};
  try {
    client->invoke(QStringLiteral("EjecutarSQL"), args);
    ADD_FAILURE() << "the update answered although the server ended before its commit";
  } catch (const AppServerError& e) {
    EXPECT_TRUE(e.connectionLost()) << e.code() << " " << e.message().toStdString();
  }
  ASSERT_TRUE(server_.waitForExit(10000));
  expectNothingChanged();
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Engines, GroupKillTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& row) { return engineName(row.param); });

}  // namespace zentio::server::testing
