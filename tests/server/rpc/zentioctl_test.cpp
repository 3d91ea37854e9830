// zentioctl against a real server: login from a password in the environment, call and open.

#include "support/server_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace zentio::server::testing {
namespace {

#ifdef ZENTIOCTL_PATH

// Starts the real command-line program as a child process and judges it by exit code, standard
// output and standard error. The fixture supplies the server address and the password; a test
// first makes the user, then calls run(), which puts the login options before the test's own
// arguments. The tests run once for each of the two engines and exist only in builds that define
// ZENTIOCTL_PATH.
class ZentioctlTest : public ServerFixture {
 protected:
  struct Run {
    int code;
    QString out;
    QString err;
  };
  // password_ is read on every call, so a test that changes it changes what the next child process
  // sends.
  Run run(const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_PASSWORD"), password_);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZENTIOCTL_PATH),
                  QStringList{QStringLiteral("--server"), target(), QStringLiteral("--user"), QStringLiteral("ANA"),
                              QStringLiteral("--password-env"), QStringLiteral("ZT_PASSWORD")} +
                      args);
    // With its input closed, a child that reads standard input meets the end instead of waiting.
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }
};

TEST_P(ZentioctlTest, CallAndOpenAfterLogin) {
  makeUser(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  // C++ turns \t into a real tab before the SQL is sent, so the stored name holds the very
  // character that separates columns in the text output.
  direct()->execute(
      QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL) "
                     "VALUES (1, 10, 1, 'E', 'Ana\tTab')"));
  const Run date = run({QStringLiteral("call"), QStringLiteral("BuscarFechaServidor")});
  ASSERT_EQ(date.code, 0) << date.err.toStdString();
  const QJsonObject answer = QJsonDocument::fromJson(date.out.toUtf8()).object();
  EXPECT_TRUE(QDateTime::fromString(answer.value(u"result").toString(), Qt::ISODateWithMs).isValid())
      << date.out.toStdString();

  const Run tsv =
      run({QStringLiteral("open"), QStringLiteral("DtsPTemporal"),
           QStringLiteral("SELECT COD_EMPL, NOM_EMPL FROM NM_VOREL WHERE COD_EMPR = :E"), QStringLiteral("E=1")});
  ASSERT_EQ(tsv.code, 0) << tsv.err.toStdString();
  // The tab inside the name comes out as a backslash and a t, which keeps the data line at two
  // fields.
  EXPECT_EQ(tsv.out, QStringLiteral("COD_EMPL\tNOM_EMPL\n10\tAna\\tTab\n"));

  const Run json =
      run({QStringLiteral("open"), QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT NOM_EMPL FROM NM_VOREL"),
           QStringLiteral("--format"), QStringLiteral("json")});
  ASSERT_EQ(json.code, 0) << json.err.toStdString();
  const QJsonObject packet = QJsonDocument::fromJson(json.out.toUtf8()).object();
  // JSON has its own escape for a tab, so after parsing the name holds the real character again.
  EXPECT_EQ(packet.value(u"rows").toArray().at(0).toArray().at(0).toString(), QStringLiteral("Ana\tTab"));

  const Run refused =
      run({QStringLiteral("open"), QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM ZN_CLAVE")});
  EXPECT_NE(refused.code, 0);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("ZN_CLAVE"), Qt::CaseInsensitive)) << refused.err.toStdString();
}

TEST_P(ZentioctlTest, WrongPasswordAndPasswordOnTheCommandLineAreRefused) {
  makeUser(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  // Changed only after makeUser, so the user exists and the refusal comes from the password.
  password_ += QStringLiteral("x");
  const Run wrong = run({QStringLiteral("call"), QStringLiteral("BuscarFechaServidor")});
  EXPECT_NE(wrong.code, 0);
  EXPECT_TRUE(wrong.err.contains(QStringLiteral("login refused"))) << wrong.err.toStdString();
  // Started directly because run() would put its own login options, --password-env among them,
  // before these arguments.
  QProcess process;
  process.start(QStringLiteral(ZENTIOCTL_PATH),
                {QStringLiteral("--password"), QStringLiteral("secret"), QStringLiteral("call"), QStringLiteral("X")});
  process.waitForFinished(30000);
  EXPECT_EQ(process.exitCode(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ZentioctlTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

#endif

}  // namespace
}  // namespace zentio::server::testing
