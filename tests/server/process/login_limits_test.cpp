// Limits on logins and on connections that never log in, against a real server with its waits lowered: failed
// logins slow down per user and per client address, ten lock the account with a message of its own, a success
// clears the count, and sessions that never log in are purged at connect and on the server's timer.

#include "process_fixture.h"

#include "auth/login_throttle.h"

#include <grpcpp/support/status_code_enum.h>

#include <thread>

namespace zentio::server::testing {
namespace {

const QString kBad = QStringLiteral("Usuario o contraseña no válidos");
const QString kWait = QString::fromUtf8(kLoginWaitMessage);
const QString kLocked = QString::fromUtf8(kAccountLockedMessage);

class LoginLimitsTest : public ProcessServerTest {
 protected:
  struct Step {
    const char* what;
    QString user;
    bool rightPassword;
    int sleepBeforeMs;
    QString expected;  // empty: the login is accepted
  };

  void run(const std::vector<Step>& steps) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      if (step.sleepBeforeMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(step.sleepBeforeMs));
      auto client = connectedClient();
      EXPECT_EQ(loginMessage(*client, step.user, step.rightPassword ? password_ : QStringLiteral("mala")),
                step.expected);
    }
  }
};

TEST_P(LoginLimitsTest, FailuresSlowDownPerUserAndAddressAndASuccessClearsThem) {
  startServer({QStringLiteral("--login-delay-ms"), QStringLiteral("1500")});
  const QString other = QStringLiteral("OTRO");
  std::vector<Step> steps;
  for (int i = 1; i <= 5; ++i) steps.push_back({"a failure before the limit", kUser, false, 0, kBad});
  steps.push_back({"right at once after the fifth: waits, unchecked", kUser, true, 0, kWait});
  steps.push_back({"another user from the same address waits too", other, false, 0, kWait});
  steps.push_back({"after the wait the password is checked again", kUser, true, 1600, QString()});
  steps.push_back({"the success cleared the user's count", kUser, false, 0, kBad});
  run(steps);
}

TEST_P(LoginLimitsTest, TenFailuresLockTheAccountForAWhile) {
  startServer({QStringLiteral("--login-delay-ms"), QStringLiteral("1"), QStringLiteral("--login-lock-seconds"),
               QStringLiteral("3")});
  std::vector<Step> steps;
  // The waits after the fifth failure (1, 2, 4, 8, 16 ms) are slept out, so every attempt is checked.
  for (int i = 1; i <= 9; ++i) steps.push_back({"a failure", kUser, false, 40, kBad});
  steps.push_back({"the tenth failure", kUser, false, 40, kBad});
  steps.push_back({"locked: even the right password is refused", kUser, true, 40, kLocked});
  steps.push_back({"the lock ends with its time", kUser, true, 3100, QString()});
  run(steps);
}

TEST_P(LoginLimitsTest, SessionsThatNeverLogInArePurged) {
  // At connect: the timer is too slow to be the one that purges.
  startServer({QStringLiteral("--anonymous-session-seconds"), QStringLiteral("1"),
               QStringLiteral("--housekeeping-seconds"), QStringLiteral("3600")});
  auto idle = connectedClient();
  auto user = loggedInClient();
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  auto late = connectedClient();
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM ZN_SESION WHERE AUT_ENTI = 0")), 1);  // the late one only
  std::vector<db::Variant> none;
  try {
    idle->invoke(QStringLiteral("BuscarFechaServidor"), none);
    ADD_FAILURE() << "an expired anonymous session was served";
  } catch (const AppServerError& e) {
    EXPECT_EQ(e.code(), grpc::StatusCode::UNAUTHENTICATED);
  }
  EXPECT_NO_THROW(user->invoke(QStringLiteral("BuscarFechaServidor"), none));

  // On the timer, with no connect to do it.
  startServer({QStringLiteral("--anonymous-session-seconds"), QStringLiteral("1"),
               QStringLiteral("--housekeeping-seconds"), QStringLiteral("1")});
  auto another = connectedClient();
  std::this_thread::sleep_for(std::chrono::milliseconds(3200));
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM ZN_SESION WHERE AUT_ENTI = 0")), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM ZN_SESION WHERE AUT_ENTI = 1")), 1);
}

TEST_P(LoginLimitsTest, TheCountsAndOutcomesAreNoClientsToRead) {
  auto client = loggedInClient();
  for (const char* table : {"ZN_INTEN", "ZN_APLIC"}) {
    SCOPED_TRACE(table);
    EXPECT_THROW(client->open(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM %1").arg(table)),
                 AppServerError);
    EXPECT_THROW(
        client->apply(
            QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM %1").arg(table),
            {DeltaRecord{UpdateKind::Delete, {{QStringLiteral("TIP_CLAV"), db::Variant(QStringLiteral("U"))}}, {}}}),
        AppServerError);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginLimitsTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
