// The known outcome of an apply, with a real server killed at either side of its commit: the delta is all there or
// all absent, the client learns which by the apply's request id once the server is back, a retry with the same id
// never applies twice, and the connection the datasets use reports it to the dataset as applied (its change log
// merged) or not applied (its change log pending), never both.

#include "process_fixture.h"

#include "auth/users.h"
#include "data/sdcomconnection.h"
#include "db/client_dataset.h"
#include "db/db_errors.h"
#include "rpc/app_server.h"

#include <grpcpp/support/status_code_enum.h>

#include <QUuid>

#include <future>

namespace zentio::server::testing {
namespace {

const QString kTemporal = QStringLiteral("DtsPTemporal");
const QString kCards = QStringLiteral("SELECT COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL FROM NM_VOREL");

std::vector<DeltaRecord> threeCards() {
  return {cardInsert(201, QStringLiteral("UNO")), cardInsert(202, QStringLiteral("DOS")),
          cardInsert(203, QStringLiteral("TRES"))};
}

QString newRequestId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class ApplyOutcomeTest : public ProcessServerTest {
 protected:
  int storedCards() { return count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPL BETWEEN 201 AND 203")); }

  // The apply dies with the server at the fault point; the server is started again where it was.
  void applyAndKill(AppServerClient& client, const char* point, const QString& requestId) {
    try {
      client.apply(kTemporal, kCards, threeCards(), -1, nullptr, requestId);
      ADD_FAILURE() << "the apply answered although the server ended at " << point;
    } catch (const AppServerError& e) {
      EXPECT_TRUE(e.connectionLost()) << e.code() << " " << e.message().toStdString();
    }
    ASSERT_TRUE(server_.waitForExit(10000));
    startServer({}, true);
  }
};

TEST_P(ApplyOutcomeTest, KilledAfterTheCommitTheApplyIsKnownAppliedAndNeverAppliedTwice) {
  startServer({QStringLiteral("--fault-point"), QStringLiteral("apply-after-commit")});
  auto client = loggedInClient();
  const QString id = newRequestId();
  applyAndKill(*client, "apply-after-commit", id);
  EXPECT_EQ(storedCards(), 3);

  // The same session asks: sessions live in the database, so a server started again knows it.
  std::vector<RefreshedRow> rows;
  EXPECT_TRUE(client->applyOutcome(id, &rows, 20));
  ASSERT_EQ(rows.size(), 3u);
  const QueryResult stored =
      direct()->query(QStringLiteral("SELECT RMT_SOLI FROM NM_VOREL WHERE COD_EMPL = 201 AND COD_EMPR = 1"));
  ASSERT_EQ(stored.rows.size(), 1u);
  bool sequenceAnswered = false;
  for (const FieldValue& value : rows[0].values) {
    if (value.name.compare(u"RMT_SOLI", Qt::CaseInsensitive) == 0) {
      EXPECT_EQ(value.value.toInt(), stored.rows[0][0].toInt());
      sequenceAnswered = true;
    }
  }
  EXPECT_TRUE(sequenceAnswered);

  // A retry with the id is answered from the record.
  std::vector<RefreshedRow> again;
  EXPECT_TRUE(client->apply(kTemporal, kCards, threeCards(), -1, &again, id).empty());
  EXPECT_EQ(again.size(), 3u);
  EXPECT_EQ(storedCards(), 3);
  EXPECT_TRUE(client->applyOutcome(id, &rows, 20));
}

TEST_P(ApplyOutcomeTest, KilledBeforeTheCommitTheApplyIsKnownNotAppliedForGood) {
  startServer({QStringLiteral("--fault-point"), QStringLiteral("apply-before-commit")});
  auto client = loggedInClient();
  const QString id = newRequestId();
  applyAndKill(*client, "apply-before-commit", id);
  EXPECT_EQ(storedCards(), 0);

  std::vector<RefreshedRow> rows;
  EXPECT_FALSE(client->applyOutcome(id, &rows, 20));
  EXPECT_TRUE(rows.empty());
  // Given up once asked: the id can no longer commit, so the answer stays true.
  try {
    client->apply(kTemporal, kCards, threeCards(), -1, nullptr, id);
    ADD_FAILURE() << "an id given up was applied";
  } catch (const AppServerError& e) {
    EXPECT_EQ(e.code(), grpc::StatusCode::FAILED_PRECONDITION);
  }
  EXPECT_EQ(storedCards(), 0);
  EXPECT_FALSE(client->applyOutcome(id, &rows, 20));
  // A new id applies.
  EXPECT_TRUE(client->apply(kTemporal, kCards, threeCards(), -1, nullptr, newRequestId()).empty());
  EXPECT_EQ(storedCards(), 3);
}

TEST_P(ApplyOutcomeTest, ARequestIdBelongsToItsUserAndMustBeWellFormed) {
  auto client = loggedInClient();
  const QString id = newRequestId();
  ASSERT_TRUE(client->apply(kTemporal, kCards, {cardInsert(201, QStringLiteral("UNO"))}, -1, nullptr, id).empty());
  std::vector<RefreshedRow> rows;
  EXPECT_TRUE(client->applyOutcome(id, &rows, 20));
  for (const char* bad : {"", "con espacio", "'; DROP TABLE NM_VOREL; --"}) {
    SCOPED_TRACE(bad);
    try {
      client->applyOutcome(QString::fromLatin1(bad), &rows, 20);
      ADD_FAILURE() << "a malformed request id was taken";
    } catch (const AppServerError& e) {
      EXPECT_EQ(e.code(), grpc::StatusCode::INVALID_ARGUMENT);
    }
  }
  // Another user asking for the id learns nothing of it (and gives it up only for himself).
  auto c = direct();
  addUser(*c, QStringLiteral("OTRO"), QStringLiteral("OTRO"), QStringLiteral("D"), password_);
  c->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('OTRO', 1)"));
  grantRights(*c, QStringLiteral("OTRO"), QStringLiteral("ZNmVorel"), 1, QStringLiteral("all"));
  auto other = connectedClient();
  ASSERT_TRUE(loginMessage(*other, QStringLiteral("OTRO"), password_).isEmpty());
  EXPECT_FALSE(other->applyOutcome(id, &rows, 20));
  EXPECT_TRUE(client->applyOutcome(id, &rows, 20));
}

// The dataset's side: SDCOMConnection, as the module's remote datasets use it.
class DatasetOutcomeTest : public ApplyOutcomeTest {
 protected:
  void openCards() {
    connection_.setComputerName(server_.target());
    connection_.setServerGUID(QString::fromLatin1(kServerClassId));
    connection_.setServerName(QString::fromLatin1(kServerProgId));
    connection_.setOutcomeWaitSeconds(30);
    std::vector<db::Variant> args = {
        db::Variant::arrayOf({QStringLiteral("SHELL"), kUser, password_, QStringLiteral("D"), std::int16_t{1},
                              QStringLiteral("ZNmVorel"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")}),
        db::Variant(), QString()};
    connection_.call(QStringLiteral("ProgramLogin"), args);
    ASSERT_FALSE(args[1].at(4).toBool()) << args[1].at(3).toString().toStdString();
    cards_.setProviderName(kTemporal);
    cards_.setRemoteServer(&connection_);
    cards_.setCommandText(kCards + QStringLiteral(" WHERE COD_EMPL BETWEEN 201 AND 203"));
    cards_.open();
    cards_.append();
    cards_.fieldByName(QStringLiteral("COD_EMPR")).setValue(std::int16_t{1});
    cards_.fieldByName(QStringLiteral("COD_EMPL")).setValue(201);
    cards_.fieldByName(QStringLiteral("RMT_SOLI")).setValue(0);
    cards_.fieldByName(QStringLiteral("TIP_REGI")).setValue(QStringLiteral("E"));
    cards_.fieldByName(QStringLiteral("NOM_EMPL")).setValue(QStringLiteral("UNO"));
    cards_.post();
    ASSERT_EQ(cards_.changeCount(), 1);
  }

  // Applies while the server ends at its fault point, and starts it again for the connection to ask.
  std::future<void> applyThroughTheKill() {
    std::future<void> apply = std::async(std::launch::async, [this] { cards_.applyUpdates(0); });
    EXPECT_TRUE(server_.waitForExit(10000));
    startServer({}, true);
    return apply;
  }

  data::SDCOMConnection connection_;
  db::ClientDataSet cards_{QStringLiteral("QryNmVorel")};
};

TEST_P(DatasetOutcomeTest, AnApplyCommittedBeforeTheServerEndedIsMergedOnce) {
  startServer({QStringLiteral("--fault-point"), QStringLiteral("apply-after-commit")});
  openCards();
  if (HasFatalFailure()) return;
  std::future<void> apply = applyThroughTheKill();
  EXPECT_NO_THROW(apply.get());
  EXPECT_EQ(cards_.changeCount(), 0);
  EXPECT_EQ(storedCards(), 1);
  // The dataset holds what the database gave the row.
  const QueryResult stored = direct()->query(QStringLiteral("SELECT RMT_SOLI FROM NM_VOREL WHERE COD_EMPL = 201"));
  EXPECT_EQ(cards_.fieldByName(QStringLiteral("RMT_SOLI")).value().toInt(), stored.rows.at(0).at(0).toInt());
}

TEST_P(DatasetOutcomeTest, AnApplyLostBeforeTheCommitStaysPendingAndAppliesOnRetry) {
  startServer({QStringLiteral("--fault-point"), QStringLiteral("apply-before-commit")});
  openCards();
  if (HasFatalFailure()) return;
  std::future<void> apply = applyThroughTheKill();
  try {
    apply.get();
    ADD_FAILURE() << "an apply that never committed was reported applied";
  } catch (const db::EDatabaseError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("los cambios no se guardaron"))) << e.message().toStdString();
  }
  EXPECT_EQ(cards_.changeCount(), 1);
  EXPECT_EQ(storedCards(), 0);
  EXPECT_EQ(cards_.applyUpdates(0), 0);
  EXPECT_EQ(cards_.changeCount(), 0);
  EXPECT_EQ(storedCards(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ApplyOutcomeTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });
INSTANTIATE_TEST_SUITE_P(Engines, DatasetOutcomeTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
