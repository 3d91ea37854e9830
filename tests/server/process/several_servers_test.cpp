// Three zentio-appserver processes over one PostgreSQL database serve the same users: a session, its logout, the
// login counts, card numbers, the outcome of a request id and the key that seals secrets hold on every one of
// them, and the module's connection, given all three, carries its work on to another server when its own is
// killed, losing nothing that committed and applying nothing twice.

#include "process_fixture.h"

#include "auth/login_throttle.h"
#include "auth/users.h"
#include "data/sdcomconnection.h"
#include "db/client_dataset.h"
#include "db/db_errors.h"
#include "rpc/app_server.h"
#include "support/login.h"
#include "support/ports.h"
#include "util/exceptions.h"

#include <grpcpp/support/status_code_enum.h>

#include <QElapsedTimer>
#include <QFile>
#include <QUuid>

#include <array>
#include <atomic>
#include <csignal>
#include <future>
#include <thread>

namespace zentio::server::testing {
namespace {

const QString kTemporal = QStringLiteral("DtsPTemporal");
const QString kCards = QStringLiteral("SELECT COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL FROM NM_VOREL");

QString newRequestId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class SeveralServersTest : public ProcessServerTest {
 protected:
  void SetUp() override {
    ProcessServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    QFile key(dir_.filePath(QStringLiteral("secret.key")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    key.write(QByteArray(32, '\x5a'));
    key.close();
    key.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Each server has its own data folder, as on its own host; the database and the key are the shared part.
    startAll({});
  }

  void TearDown() override {
    for (ServerProcess& s : others_) s.stop();
    ProcessServerTest::TearDown();
  }

  QStringList sharedOptions() const {
    return {QStringLiteral("--secret-key-file"), dir_.filePath(QStringLiteral("secret.key")),
            QStringLiteral("--login-delay-ms"), QStringLiteral("1")};
  }

  // The three servers afresh; `firstExtra` goes to the first one only.
  void startAll(const QStringList& firstExtra) {
    startServer(sharedOptions() + firstExtra);
    for (std::size_t i = 0; i < others_.size(); ++i) {
      others_[i].stop();
      QString why;
      const QString data = dir_.filePath(QStringLiteral("data%1").arg(i + 2));
      const QStringList own = {QStringLiteral("--data-dir"), data, QStringLiteral("--db"), url_};
      ASSERT_TRUE(others_[i].start(own + sharedOptions(), &why)) << why.toStdString();
    }
  }

  ServerProcess& server(int i) { return i == 0 ? server_ : others_.at(static_cast<std::size_t>(i - 1)); }

  std::unique_ptr<AppServerClient> clientOf(int i, const QString& token = {}) {
    ClientOptions options;
    options.target = server(i).target();
    options.timeoutSeconds = 20;
    auto client = std::make_unique<AppServerClient>(options);
    if (token.isEmpty()) {
      client->connect(QString::fromLatin1(kServerClassId), QString::fromLatin1(kServerProgId),
                      QStringLiteral("PC-TEST"));
    } else {
      client->setToken(token);
    }
    return client;
  }

  std::unique_ptr<AppServerClient> loggedInOn(int i) {
    auto client = clientOf(i);
    const QString message = loginMessage(*client, kUser, password_);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    return client;
  }

  int cardsOf(int employee) {
    return count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPL = %1").arg(employee));
  }

  std::array<ServerProcess, 2> others_;
};

grpc::StatusCode codeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const AppServerError& e) {
    return static_cast<grpc::StatusCode>(e.code());
  }
  return grpc::StatusCode::OK;
}

TEST_P(SeveralServersTest, ASessionItsLogoutAndItsRightsHoldOnEveryServer) {
  auto first = loggedInOn(0);
  const QString token = first->token();
  std::vector<db::Variant> none;
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto same = clientOf(i, token);
    EXPECT_EQ(codeOf([&] { same->open(kTemporal, kCards); }), grpc::StatusCode::OK);
  }
  // The company the session chooses on one server is the session's on the next: a request of company 1 may be
  // numbered only while the session works in company 1.
  const auto assignCompany = [&](int i, int company) {
    std::vector<db::Variant> args{db::Variant::arrayOf({db::Variant(static_cast<std::int32_t>(company))})};
    clientOf(i, token)->invoke(QStringLiteral("AsignaEmpresa"), args);
  };
  const auto numberOn = [&](int i) {
    std::vector<db::Variant> args = {
        db::Variant::arrayOf({QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = 1 WHERE COD_EMPR = 1 AND COD_EMPL = 1 "
                                             "AND RMT_SOLI = 1 AND NRO_CARN IS NULL")}),
        db::Variant(), QString()};
    return clientOf(i, token)->invoke(QStringLiteral("EjecutarSQL"), args).toInt();
  };
  assignCompany(1, 0);
  EXPECT_EQ(numberOn(2), 0);
  assignCompany(1, 1);
  EXPECT_EQ(numberOn(2), 1);

  // A right taken away in the database is gone on every server at the next call.
  direct()->execute(QStringLiteral("DELETE FROM zentio.ZN_PERMI"));
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(codeOf([&] { clientOf(i, token)->open(kTemporal, kCards); }), grpc::StatusCode::PERMISSION_DENIED);
  }
  grantRights(*direct(), kUser, QStringLiteral("ZNmVorel"), 1, QStringLiteral("all"));

  // Logged out on one server, the token is refused by all.
  clientOf(1, token)->disconnect();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(codeOf([&] { clientOf(i, token)->invoke(QStringLiteral("BuscarFechaServidor"), none); }),
              grpc::StatusCode::UNAUTHENTICATED);
  }
}

// Each server keeps the sessions it serves in memory: a change in the database, made anywhere, is still seen by the
// very next call on every server, for a session both servers have just served from memory.
TEST_P(SeveralServersTest, AKeptSessionFollowsTheDatabaseOnTheVeryNextCallOnEveryServer) {
  const QString token = loggedInOn(0)->token();
  std::array<std::unique_ptr<AppServerClient>, 2> on = {clientOf(0, token), clientOf(1, token)};
  const auto openOnBoth = [&](grpc::StatusCode expected) {
    for (std::size_t i = 0; i < on.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(codeOf([&] { on[i]->open(kTemporal, kCards); }), expected);
    }
  };
  for (int warm = 0; warm < 3; ++warm) openOnBoth(grpc::StatusCode::OK);

  struct Change {
    const char* what;
    QString change;
    QString undo;
  };
  const QString user = kUser;
  // The user administers (type D), which gives the consult right whatever the grant says: until the type changes.
  direct()->execute(QStringLiteral("UPDATE zentio.ZN_PERMI SET PER_MISO = 'SSSNSNNNN'"));
  openOnBoth(grpc::StatusCode::OK);
  const std::vector<Change> changes = {
      {"user type changed", QStringLiteral("UPDATE GN_USUAR SET TIP_USUA = 'C' WHERE COD_USUA = '%1'").arg(user),
       QStringLiteral("UPDATE GN_USUAR SET TIP_USUA = 'D' WHERE COD_USUA = '%1'").arg(user)},
      {"grant removed", QStringLiteral("DELETE FROM zentio.ZN_PERMI"), QString()},
      {"company link removed", QStringLiteral("DELETE FROM GN_UEMPR WHERE COD_USUA = '%1'").arg(user),
       QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('%1', 1)").arg(user)},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    direct()->execute(c.change);
    openOnBoth(grpc::StatusCode::PERMISSION_DENIED);
    // Refusals are not kept either: the right given back works at once.
    if (c.undo.isEmpty()) {
      grantRights(*direct(), kUser, QStringLiteral("ZNmVorel"), 1, QStringLiteral("all"));
    } else {
      direct()->execute(c.undo);
    }
    openOnBoth(grpc::StatusCode::OK);
  }

  // The company chosen on one server is the session's on the other at once: company 2 holds no grant.
  direct()->execute(
      QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (2, 'DOS', "
                     "'Segunda', 900200)"));
  direct()->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('%1', 2)").arg(user));
  std::vector<db::Variant> company{db::Variant::arrayOf({db::Variant(std::int32_t{2})})};
  on[0]->invoke(QStringLiteral("AsignaEmpresa"), company);
  EXPECT_EQ(codeOf([&] { on[1]->open(kTemporal, kCards); }), grpc::StatusCode::PERMISSION_DENIED);
  company = {db::Variant::arrayOf({db::Variant(std::int32_t{1})})};
  on[1]->invoke(QStringLiteral("AsignaEmpresa"), company);
  EXPECT_EQ(codeOf([&] { on[0]->open(kTemporal, kCards); }), grpc::StatusCode::OK);

  // Logged out on one server, the session's next open on the other is refused.
  on[1]->disconnect();
  EXPECT_EQ(codeOf([&] { on[0]->open(kTemporal, kCards); }), grpc::StatusCode::UNAUTHENTICATED);
}

TEST_P(SeveralServersTest, FailedLoginsCountOverAllServers) {
  // Ten failures spread over the servers lock the account on each of them.
  const QString bad = QStringLiteral("Usuario o contraseña no válidos");
  for (int attempt = 0; attempt < 10; ++attempt) {
    SCOPED_TRACE(attempt);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the short waits after the fifth, slept out
    auto client = clientOf(attempt % 3);
    EXPECT_EQ(loginMessage(*client, kUser, QStringLiteral("mala")), bad);
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    auto client = clientOf(i);
    EXPECT_EQ(loginMessage(*client, kUser, password_), QString::fromUtf8(kAccountLockedMessage));
  }
}

TEST_P(SeveralServersTest, CardNumbersOutcomesAndSealedSecretsAreTheDatabasesOnEveryServer) {
  direct()->execute(
      QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL) VALUES "
                     "(1, 11, 1, 'E', 'ANA'), (1, 12, 1, 'E', 'LUIS')"));
  auto a = loggedInOn(0);
  auto b = loggedInOn(1);
  auto c = loggedInOn(2);
  const auto number = [](AppServerClient& client, int card, int employee) {
    std::vector<db::Variant> args = {
        db::Variant::arrayOf({QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = %1 WHERE COD_EMPR = 1 AND COD_EMPL = %2 "
                                             "AND RMT_SOLI = 1 AND NRO_CARN IS NULL")
                                  .arg(card)
                                  .arg(employee)}),
        db::Variant(), QString()};
    const int status = client.invoke(QStringLiteral("EjecutarSQL"), args).toInt();
    return std::make_pair(status, args[1].isEmptyOrNull() ? -1 : args[1].toInt());
  };
  EXPECT_EQ(number(*a, 7, 11), std::make_pair(1, 1));
  EXPECT_EQ(number(*b, 8, 11), std::make_pair(1, 0)) << "a numbered request keeps its number";
  EXPECT_EQ(number(*c, 7, 12).first, 0) << "a number is the company's once, whichever server gives it";
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE NRO_CARN = 7")), 1);

  // An apply's request id answers on every server: retried elsewhere, it applies nothing again.
  const QString id = newRequestId();
  ASSERT_TRUE(a->apply(kTemporal, kCards, {cardInsert(301, QStringLiteral("UNO"))}, -1, nullptr, id).empty());
  std::vector<RefreshedRow> rows;
  EXPECT_TRUE(b->apply(kTemporal, kCards, {cardInsert(301, QStringLiteral("UNO"))}, -1, &rows, id).empty());
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_TRUE(c->applyOutcome(id, &rows, 5));
  EXPECT_EQ(cardsOf(301), 1);
  // An id given up on one server can no longer commit on another.
  const QString lost = newRequestId();
  EXPECT_FALSE(b->applyOutcome(lost, &rows, 5));
  EXPECT_EQ(codeOf([&] { c->apply(kTemporal, kCards, {cardInsert(302, QStringLiteral("DOS"))}, -1, nullptr, lost); }),
            grpc::StatusCode::FAILED_PRECONDITION);
  EXPECT_EQ(cardsOf(302), 0);

  // A secret sealed by one server opens on another: they share the key.
  std::vector<db::Variant> store{db::Variant(QStringLiteral("clave-del-buzon"))};
  a->invoke(QStringLiteral("GuardarClaveBuzon"), store);
  std::vector<db::Variant> read{db::Variant(kUser), db::Variant()};
  EXPECT_EQ(c->invoke(QStringLiteral("LeerClaveBuzon"), read).toInt(), 1);
  EXPECT_EQ(read[1].toString(), QStringLiteral("clave-del-buzon"));
}

// The module's side: one connection given the three servers.
class FailoverTest : public SeveralServersTest {
 protected:
  void connectToAll() {
    connection_.setComputerName(
        QStringLiteral("%1, %2; %3").arg(server(0).target(), server(1).target(), server(2).target()));
    connection_.setServerGUID(QString::fromLatin1(kServerClassId));
    connection_.setServerName(QString::fromLatin1(kServerProgId));
    connection_.setOutcomeWaitSeconds(10);
    std::vector<db::Variant> args = {
        db::Variant::arrayOf({QStringLiteral("SHELL"), kUser, password_, QStringLiteral("D"), std::int16_t{1},
                              QStringLiteral("ZNmVorel"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")}),
        db::Variant(), QString()};
    connection_.call(QStringLiteral("ProgramLogin"), args);
    ASSERT_FALSE(args[1].at(4).toBool()) << args[1].at(3).toString().toStdString();
    ASSERT_EQ(connection_.currentEndpoint(), server(0).target());
    cards_.setProviderName(kTemporal);
    cards_.setRemoteServer(&connection_);
    cards_.setCommandText(kCards + QStringLiteral(" WHERE COD_EMPL >= 400 ORDER BY COD_EMPL"));
    cards_.open();
  }

  void addCard(int employee) {
    cards_.append();
    cards_.fieldByName(QStringLiteral("COD_EMPR")).setValue(std::int16_t{1});
    cards_.fieldByName(QStringLiteral("COD_EMPL")).setValue(employee);
    cards_.fieldByName(QStringLiteral("RMT_SOLI")).setValue(0);
    cards_.fieldByName(QStringLiteral("TIP_REGI")).setValue(QStringLiteral("E"));
    cards_.fieldByName(QStringLiteral("NOM_EMPL")).setValue(QStringLiteral("CARNE %1").arg(employee));
    cards_.post();
  }

  data::SDCOMConnection connection_;
  db::ClientDataSet cards_{QStringLiteral("QryNmVorel")};
};

// The first server ends at a fault point of the apply; the next one answers what became of it.
TEST_P(FailoverTest, AnApplyCommittedWhenItsServerDiedIsMergedOnceThroughTheNext) {
  startAll({QStringLiteral("--fault-point"), QStringLiteral("apply-after-commit")});
  connectToAll();
  if (HasFatalFailure()) return;
  addCard(400);
  EXPECT_NO_THROW(cards_.applyUpdates(0));
  EXPECT_TRUE(server_.waitForExit(10000)) << "the first server ended at its fault point";
  EXPECT_EQ(connection_.currentEndpoint(), server(1).target());
  EXPECT_EQ(cards_.changeCount(), 0);
  EXPECT_EQ(cardsOf(400), 1);
  // The session carried on: the next open needs no new login.
  cards_.close();
  cards_.open();
  EXPECT_EQ(cards_.recordCount(), 1);
}

TEST_P(FailoverTest, AnApplyLostBeforeItsCommitStaysPendingAndTheNextServerAppliesIt) {
  startAll({QStringLiteral("--fault-point"), QStringLiteral("apply-before-commit")});
  connectToAll();
  if (HasFatalFailure()) return;
  addCard(401);
  try {
    cards_.applyUpdates(0);
    ADD_FAILURE() << "an apply that never committed was reported applied";
  } catch (const db::EDatabaseError& e) {
    EXPECT_TRUE(e.message().contains(QStringLiteral("los cambios no se guardaron"))) << e.message().toStdString();
  }
  EXPECT_TRUE(server_.waitForExit(10000));
  EXPECT_EQ(connection_.currentEndpoint(), server(1).target());
  EXPECT_EQ(cards_.changeCount(), 1);
  EXPECT_EQ(cardsOf(401), 0);
  EXPECT_EQ(cards_.applyUpdates(0), 0);
  EXPECT_EQ(cardsOf(401), 1);
}

TEST_P(FailoverTest, WorkGoesOnWhenItsServerIsKilledInTheMiddle) {
  connectToAll();
  if (HasFatalFailure()) return;
  // One card per step, applied and read back; the server in use is killed from another thread meanwhile.
  std::atomic<int> step{0};
  std::atomic<bool> done{false};
  // The connection works on the first server until it is gone, so that is the one killed.
  std::future<void> killer = std::async(std::launch::async, [&] {
    while (step.load() < 8 && !done.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server(0).kill();
  });
  constexpr int kSteps = 40;
  int pendingRetries = 0;
  for (int i = 0; i < kSteps; ++i) {
    addCard(500 + i);
    try {
      cards_.applyUpdates(0);
    } catch (const db::EDatabaseError& e) {
      // Lost before its commit: it stays in the change log and goes with the next apply.
      EXPECT_TRUE(e.message().contains(QStringLiteral("los cambios no se guardaron"))) << e.message().toStdString();
      ++pendingRetries;
    }
    std::vector<db::Variant> none;
    EXPECT_EQ(connection_.call(QStringLiteral("BuscarFechaServidor"), none).kind(), db::Variant::Kind::DateTime);
    step.store(i + 1);
  }
  done.store(true);
  killer.get();
  EXPECT_FALSE(server(0).running());
  EXPECT_EQ(connection_.currentEndpoint(), server(1).target());
  EXPECT_LE(pendingRetries, 1) << "only the apply in flight at the kill can be lost";
  if (cards_.changeCount() > 0) {
    EXPECT_EQ(cards_.applyUpdates(0), 0);
  }
  EXPECT_EQ(cards_.changeCount(), 0);
  // Every card once: nothing committed lost, nothing applied twice.
  const QueryResult stored = direct()->query(
      QStringLiteral("SELECT COD_EMPL, COUNT(*) FROM NM_VOREL WHERE COD_EMPL >= 500 GROUP BY COD_EMPL"));
  EXPECT_EQ(stored.rows.size(), static_cast<std::size_t>(kSteps));
  for (const auto& row : stored.rows) EXPECT_EQ(row.at(1).toInt(), 1) << row.at(0).toDisplayString().toStdString();
  cards_.close();
  cards_.open();
  EXPECT_EQ(cards_.recordCount(), kSteps);
}

// A server host that leaves the network answers nothing, not even a refusal: its process stopped (SIGSTOP) is the
// same to its clients. The connection's pings find it gone within seconds, far from the call's two-minute deadline,
// and the open goes on on the next server.
TEST_P(FailoverTest, AServerThatStopsAnsweringIsLeftWithinSecondsNotAtTheDeadline) {
  connectToAll();
  if (HasFatalFailure()) return;
  struct Resume {
    ServerProcess& server;
    ~Resume() { server.signal(SIGCONT); }
  } resume{server(0)};
  server(0).signal(SIGSTOP);
  QElapsedTimer timer;
  timer.start();
  cards_.close();
  EXPECT_NO_THROW(cards_.open());
  EXPECT_LT(timer.elapsed(), 30000) << "the stopped server was noticed only at the deadline";
  // The next server that accepts a connection within the probe's time: on a loaded machine it may be the third.
  EXPECT_NE(connection_.currentEndpoint(), server(0).target());
}

// A call that changes data and may have reached the server that went away is not made again (only the server could
// say whether it ran): it raises, and the next call goes to a server that is there.
TEST_P(FailoverTest, ACallThatMayHaveRunIsNotMadeAgainButTheNextGoesOn) {
  connectToAll();
  if (HasFatalFailure()) return;
  direct()->execute(QStringLiteral(
      "INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL) VALUES (1, 21, 1, 'E', 'ANA')"));
  const auto numberCard = [&] {
    std::vector<db::Variant> args = {
        db::Variant::arrayOf({QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = 5 WHERE COD_EMPR = 1 AND COD_EMPL = 21 "
                                             "AND RMT_SOLI = 1 AND NRO_CARN IS NULL")}),
        db::Variant(), QString()};
    const int status = connection_.call(QStringLiteral("EjecutarSQL"), args).toInt();
    return std::make_pair(status, args[1].isEmptyOrNull() ? -1 : args[1].toInt());
  };
  server(0).kill();
  EXPECT_THROW(numberCard(), data::EAppServerError);
  EXPECT_EQ(connection_.currentEndpoint(), server(1).target());
  EXPECT_EQ(numberCard(), std::make_pair(1, 1));
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE NRO_CARN = 5")), 1);

  // A server that is gone when the connection starts is passed over.
  data::SDCOMConnection late;
  late.setComputerName(QStringLiteral("%1,%2").arg(server(0).target(), server(2).target()));
  late.setServerGUID(QString::fromLatin1(kServerClassId));
  late.setServerName(QString::fromLatin1(kServerProgId));
  late.open();
  EXPECT_EQ(late.currentEndpoint(), server(2).target());
}

TEST_P(FailoverTest, ASessionNoServerCanTakeOverAsksForANewLogin) {
  connectToAll();
  if (HasFatalFailure()) return;
  int logins = 0;
  connection_.OnSessionLost = [&](data::SDCOMConnection& connection) {
    ++logins;
    std::vector<db::Variant> args = {
        db::Variant::arrayOf({QStringLiteral("SHELL"), kUser, password_, QStringLiteral("D"), std::int16_t{1},
                              QStringLiteral("ZNmVorel"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")}),
        db::Variant(), QString()};
    connection.call(QStringLiteral("ProgramLogin"), args);
  };
  // Carried to the next server, the session needs no login.
  server(0).kill();
  cards_.close();
  cards_.open();
  EXPECT_EQ(logins, 0);
  EXPECT_EQ(connection_.currentEndpoint(), server(1).target());
  // The session ends in the database (as an expiry would) and its server goes: the third server cannot take it
  // over, so the connection logs in there anew and the open goes on.
  direct()->execute(QStringLiteral("DELETE FROM zentio.ZN_SESION"));
  server(1).kill();
  cards_.close();
  EXPECT_NO_THROW(cards_.open());
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(connection_.currentEndpoint(), server(2).target());
}

// The bridge given the list of servers: it passes over one that is gone, and when the one in use is killed its
// session goes on on the next, the same as the module's own connection.
TEST_P(SeveralServersTest, TheBridgeFailsOverThroughTheListSetAppserverGives) {
  AppServerOptions options;
  options.databaseUrl = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("bridge.db"));
  options.listen = QStringLiteral("127.0.0.1:0");
  options.bridge = true;
  AppServer bridge(options);
  bridge.start();
  ClientOptions clientOptions;
  clientOptions.target = QStringLiteral("127.0.0.1:%1").arg(bridge.port());
  clientOptions.timeoutSeconds = 20;
  AppServerClient client(clientOptions);
  client.connect(QString::fromLatin1(kBridgeClassId), QString::fromLatin1(kBridgeProgId), QStringLiteral("PC"));
  const QString gone = QStringLiteral("127.0.0.1:%1").arg(support::freeLoopbackPort());
  std::vector<db::Variant> set = {
      QStringLiteral("SOCKET"),
      QStringLiteral("%1, %2; %3,%4").arg(gone, server(0).target(), server(1).target(), server(2).target())};
  client.invoke(QStringLiteral("Set_Appserver"), set);
  std::vector<db::Variant> login = support::programLoginArgs(
      {.user = kUser, .password = password_, .type = QStringLiteral("D"), .protocol = QStringLiteral("SOCKET")});
  client.invoke(QStringLiteral("ProgramLogin"), login);
  ASSERT_TRUE(login[1].isArray());
  ASSERT_FALSE(login[1].at(4).toBool()) << login[1].at(3).toString().toStdString();
  EXPECT_EQ(client.open(kTemporal, kCards).rows.size(), 0u);

  // The open is made again on the next server; the session needs no new login there.
  server(0).kill();
  EXPECT_EQ(codeOf([&] { client.open(kTemporal, kCards); }), grpc::StatusCode::OK);
  EXPECT_TRUE(client.apply(kTemporal, kCards, {cardInsert(601, QStringLiteral("PUENTE"))}).empty());
  EXPECT_EQ(cardsOf(601), 1);

  // A change that may have run is not made again: it fails, and the next call goes to the server after. (One the
  // killed server's connection never took, gRPC having seen it closed first, is made there at once.)
  direct()->execute(QStringLiteral(
      "INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL) VALUES (1, 602, 1, 'E', 'ANA')"));
  const auto numberCard = [&] {
    std::vector<db::Variant> args = {
        db::Variant::arrayOf({QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = 9 WHERE COD_EMPR = 1 AND COD_EMPL = 602 "
                                             "AND RMT_SOLI = 1 AND NRO_CARN IS NULL")}),
        db::Variant(), QString()};
    return client.invoke(QStringLiteral("EjecutarSQL"), args).toInt();
  };
  server(1).kill();
  int numbered = 0;
  const grpc::StatusCode first = codeOf([&] { numbered = numberCard(); });
  if (first == grpc::StatusCode::UNAVAILABLE) {
    numbered = numberCard();
  } else {
    EXPECT_EQ(first, grpc::StatusCode::OK);
  }
  EXPECT_EQ(numbered, 1);
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE NRO_CARN = 9")), 1);
  client.disconnect();
  bridge.shutdown();
}

// Servers share only a database that several processes can serve: PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Engines, SeveralServersTest, ::testing::Values(TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });
INSTANTIATE_TEST_SUITE_P(Engines, FailoverTest, ::testing::Values(TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
