// What the server's log says of a failing client statement: its text and parameter names, never a parameter's
// value, a row's values or the user's password.

#include "process_fixture.h"

namespace zentio::server::testing {
namespace {

using StatementLogTest = ProcessServerTest;

TEST_P(StatementLogTest, AFailingStatementIsLoggedWithItsTextAndNoValues) {
  startServer();
  auto client = loggedInClient();
  const QString secret = QStringLiteral("valor-secreto-4711");
  const QString statement = QStringLiteral("SELECT NOM_EMPL FROM NM_VOREL WHERE COD_EMPR = :PSM_EMPRESA");
  EXPECT_THROW(client->open(QStringLiteral("DtsPTemporal"), statement,
                            {Param{QStringLiteral("PSM_EMPRESA"), secret, db::FieldType::SmallInt}}),
               AppServerError);
  // A duplicate key: the engine's detail would repeat the row's values.
  const DeltaRecord card = {UpdateKind::Insert,
                            {},
                            {{QStringLiteral("COD_EMPR"), std::int16_t{1}},
                             {QStringLiteral("COD_EMPL"), 4711987},
                             {QStringLiteral("RMT_SOLI"), 5},
                             {QStringLiteral("TIP_REGI"), QStringLiteral("E")},
                             {QStringLiteral("NOM_EMPL"), secret}}};
  EXPECT_TRUE(client->apply(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM NM_VOREL"), {card}).empty());
  EXPECT_FALSE(client->apply(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM NM_VOREL"), {card}).empty());
  server_.stop();
  const QString log = server_.log();
  EXPECT_TRUE(log.contains(QStringLiteral("statement-failed"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("COD_EMPR = :PSM_EMPRESA"))) << log.toStdString();
  EXPECT_FALSE(log.contains(secret)) << log.toStdString();
  EXPECT_FALSE(log.contains(QStringLiteral("4711987"))) << log.toStdString();
  EXPECT_FALSE(log.contains(password_)) << log.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, StatementLogTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
