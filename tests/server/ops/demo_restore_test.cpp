// A backup of the demo installation, taken by zentioctl while its server runs, restored by zentioctl into a new
// database and served again: every table the card screen reads opens there exactly as on the original, and the
// demo users log in with their own passwords.

#include "support/test_databases.h"

#include "engines/log.h"
#include "rpc/app_server.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zentio::server::testing {
namespace {

#ifdef ZENTIOCTL_PATH

// Output and errors are kept apart because the test compares the first as data and shows the
// second only when a command fails.
struct Outcome {
  int code = -1;
  QString out;
  QString err;
};

// Runs the zentioctl program as a separate process against databases and servers that live in this
// one. The servers are kept in the fixture so that the original and the restored one can be asked
// side by side.
class DemoRestoreTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override { setLogEnabled(false); }
  void TearDown() override {
    for (auto& server : servers_) server->shutdown();
    setLogEnabled(true);
  }

  // The name separates the SQLite installations by folder; PostgreSQL ignores it and gets a new
  // database. An empty result leaves its reason in skip_.
  QString newUrl(const QString& name) {
    if (GetParam() == TestEngine::Postgres) {
      QString why;
      QString url = freshPostgresUrl(&why);
      if (url.isEmpty()) skip_ = why;
      return url;
    }
    QDir().mkpath(dir_.filePath(name));
    return QStringLiteral("sqlite:") + dir_.filePath(name + QStringLiteral("/zentio.db"));
  }

  Outcome zentioctl(const QStringList& args) const {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password travels in the environment, and the command line carries only the variable's
    // name.
    env.insert(QStringLiteral("ZT_PASSWORD"), password_);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ZENTIOCTL_PATH),
                  QStringList{QStringLiteral("--password-env"), QStringLiteral("ZT_PASSWORD")} + args);
    // A command that tries to read its input gets end of file at once instead of waiting for
    // someone to type.
    process.closeWriteChannel();
    // Two minutes is the limit, so a command that hangs can't block the whole test run.
    if (!process.waitForFinished(120000)) process.kill();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  int serve(const QString& url, const QString& name) {
    AppServerOptions options;
    options.databaseUrl = url;
    // Port 0 lets the system pick a free one, so two servers can run at once. The real number is
    // known only after start().
    options.listen = QStringLiteral("127.0.0.1:0");
    // For the original this is the same folder that the init and demo-data commands were given.
    options.dataDir = dir_.filePath(name + QStringLiteral("-data"));
    servers_.push_back(std::make_unique<AppServer>(options));
    servers_.back()->start();
    return servers_.back()->port();
  }

  Outcome open(int port, const char* user, const QString& statement) const {
    return zentioctl({QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--user"),
                      QString::fromLatin1(user), QStringLiteral("open"), QStringLiteral("DtsPTemporal"), statement,
                      QStringLiteral("--format"), QStringLiteral("json")});
  }

  // Declared before the servers, so it is destroyed after them and the files outlive the servers
  // that use them.
  QTemporaryDir dir_;
  // Made anew for each test and passed to every command. The demo-data command never runs on the
  // restored database, so a login there with this password depends on what the backup brought
  // along.
  QString password_ = QString::number(QRandomGenerator::system()->generate64(), 36);
  QString skip_;
  std::vector<std::unique_ptr<AppServer>> servers_;
};

TEST_P(DemoRestoreTest, TheRestoredDemoInstallationOpensAsTheOriginal) {
  const QString original = newUrl(QStringLiteral("original"));
  // Only the first database may cause a skip. Once a cluster has answered, failing to get the
  // second one is a failure.
  if (original.isEmpty()) GTEST_SKIP() << skip_.toStdString();
  for (const char* command : {"init", "demo-data"}) {
    const Outcome run = zentioctl({QStringLiteral("--db"), original, QStringLiteral("--data-dir"),
                                   dir_.filePath(QStringLiteral("original-data")), QString::fromLatin1(command)});
    ASSERT_EQ(run.code, 0) << command << ": " << run.err.toStdString();
  }
  // Started before the backup and left running, so the backup is taken from a database in use.
  const int originalPort = serve(original, QStringLiteral("original"));

  const QString file = dir_.filePath(QStringLiteral("demo.zbk"));
  const Outcome backup =
      zentioctl({QStringLiteral("--db"), original, QStringLiteral("backup"), QStringLiteral("--to"), file});
  ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
  const Outcome verify = zentioctl({QStringLiteral("verify-backup"), file});
  ASSERT_EQ(verify.code, 0) << verify.err.toStdString();

  const QString restored = newUrl(QStringLiteral("restored"));
  ASSERT_FALSE(restored.isEmpty());
  // The target gets no init first, because a restore accepts only an empty database.
  const Outcome restore =
      zentioctl({QStringLiteral("--db"), restored, QStringLiteral("restore"), QStringLiteral("--from"), file});
  ASSERT_EQ(restore.code, 0) << restore.err.toStdString();
  const int restoredPort = serve(restored, QStringLiteral("restored"));

  // Each statement sorts its rows. SQL promises no order without that, and the outputs are
  // compared as text.
  const char* const statements[] = {
      "SELECT * FROM GN_EMPRE ORDER BY COD_EMPR",
      "SELECT * FROM GN_USUAR ORDER BY COD_USUA",
      "SELECT * FROM BI_EMPLE ORDER BY COD_EMPR, COD_EMPL",
      "SELECT * FROM NM_CONTR ORDER BY COD_EMPR, COD_EMPL, NRO_CONT",
      "SELECT * FROM NM_VOREL ORDER BY COD_EMPR, COD_EMPL, RMT_SOLI",
      "SELECT * FROM BI_FOEMP ORDER BY COD_EMPR, COD_EMPL",
  };
  // Two users and six statements make twelve comparisons, each with its own login on both servers.
  for (const char* user : {"DNOMINA", "AUDITOR"}) {
    for (const char* statement : statements) {
      SCOPED_TRACE(std::string(user) + ": " + statement);
      const Outcome before = open(originalPort, user, QString::fromLatin1(statement));
      ASSERT_EQ(before.code, 0) << before.err.toStdString();
      // Without this, two empty tables would compare as equal and the test would prove nothing.
      EXPECT_FALSE(QJsonDocument::fromJson(before.out.toUtf8()).object().value(u"rows").toArray().isEmpty())
          << "the demo fills the table";
      const Outcome after = open(restoredPort, user, QString::fromLatin1(statement));
      ASSERT_EQ(after.code, 0) << after.err.toStdString();
      // Compares the whole JSON text, so a change in columns or formatting shows up as well as one
      // in the rows.
      EXPECT_EQ(after.out, before.out);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoRestoreTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& param) { return engineName(param.param); });

#endif

}  // namespace
}  // namespace zentio::server::testing
