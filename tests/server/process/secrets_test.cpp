// No password reaches the server's log or the process list: a database URL's password (from ZENTIO_DB_URL, or
// blanked at once when it came in --db) and the users' passwords at login.

#include "process_fixture.h"

#include <QFile>
#include <QUrl>

namespace zentio::server::testing {
namespace {

// What another user of the machine sees of a process: its command line.
QString commandLineOf(qint64 pid) {
  QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unreadable");
  QByteArray line = file.readAll();
  line.replace('\0', ' ');
  return QString::fromUtf8(line);
}

using SecretsTest = ProcessServerTest;

TEST_P(SecretsTest, UserPasswordsStayOutOfTheLogAndTheProcessList) {
  auto client = loggedInClient();
  auto other = connectedClient();
  const QString wrong = QStringLiteral("clave-errada-%1").arg(password_);
  EXPECT_FALSE(loginMessage(*other, kUser, wrong).isEmpty());
  const QString commandLine = commandLineOf(server_.pid());
  EXPECT_TRUE(commandLine.contains(QStringLiteral("zentio-appserver"))) << commandLine.toStdString();
  server_.stop();
  const QString log = server_.log();
  for (const QString& secret : {password_, wrong, client->token()}) {
    SCOPED_TRACE(secret.toStdString());
    EXPECT_FALSE(secret.isEmpty());
    EXPECT_FALSE(log.contains(secret)) << log.toStdString();
    EXPECT_FALSE(commandLine.contains(secret));
  }
}

// An SQLite database has no password.
using DatabasePasswordTest = ProcessServerTest;

TEST_P(DatabasePasswordTest, ADatabasePasswordStaysOutOfTheLogAndTheProcessList) {
  // The test cluster trusts its local connections, so the password is carried and never checked.
  const QString secret = QStringLiteral("clave-de-la-base-4711");
  QUrl withPassword(url_);
  withPassword.setPassword(secret);
  // An unreachable port makes the server fail at start, with an error that names the connection.
  QUrl unreachable = withPassword;
  unreachable.setPort(1);
  struct Case {
    const char* name;
    QString url;
    bool inEnvironment;
    bool starts;
  };
  const Case cases[] = {
      {"Environment", withPassword.toString(), true, true},
      {"CommandLine", withPassword.toString(), false, true},
      {"CommandLineUnreachable", unreachable.toString(), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.stop();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList options = {QStringLiteral("--data-dir"), dataDir()};
    if (c.inEnvironment) {
      environment.insert(QStringLiteral("ZENTIO_DB_URL"), c.url);
    } else {
      options << QStringLiteral("--db") << c.url;
    }
    server_.setEnvironment(environment);
    QString why;
    const bool started = server_.start(options, &why);
    EXPECT_EQ(started, c.starts) << why.toStdString();
    QString commandLine;
    if (started) {
      commandLine = commandLineOf(server_.pid());
      EXPECT_TRUE(commandLine.contains(QStringLiteral("zentio-appserver"))) << commandLine.toStdString();
      auto client = loggedInClient();
      server_.stop();
    }
    const QString log = server_.log() + why;
    EXPECT_FALSE(log.contains(secret)) << log.toStdString();
    EXPECT_FALSE(commandLine.contains(secret)) << commandLine.toStdString();
  }
  server_.setEnvironment(QProcessEnvironment::systemEnvironment());
}

INSTANTIATE_TEST_SUITE_P(Engines, SecretsTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });
INSTANTIATE_TEST_SUITE_P(Engines, DatabasePasswordTest, ::testing::Values(TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
