/*
 * Runs a real AppServer for each test and talks to it in two ways: through clients that connect
 * over loopback, and through direct(), which takes a connection from the server's own database to
 * prepare or inspect rows. SetUp chooses the URL, starts the server and resets the tables, so test
 * users must be made after it. loggedInClient() chains the rest: it makes the user, connects a
 * client and invokes ProgramLogin.
 */
#include "server_fixture.h"
#include "support/login.h"

#include "auth/users.h"
#include "engines/log.h"

#include <QRandomGenerator>

namespace zentio::server::testing {

void ServerFixture::SetUp() {
  setLogEnabled(false);
  QString why;
  url_ = testDatabaseUrl(GetParam(), dir_, &why);
  if (url_.isEmpty()) GTEST_SKIP() << why.toStdString();
  // The server must be running before direct() is used, since that acquires its connection from
  // server_.
  startServer();
  // The PostgreSQL database is shared by the program's tests: each starts from empty tables.
  auto c = direct();
  for (const char* table : {"NM_VOREL", "ZN_SESION", "ZN_PERMI", "ZN_CLAVE", "GN_UEMPR", "GN_USUAR", "GN_EMPRE"}) {
    c->execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
  }
  c->execute(
      QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (1, 'ZEN', "
                     "'Zentio Pruebas', 900100)"));
  // One random password per test, in base 36; makeUser() stores it for each user and
  // loggedInClient() sends it.
  password_ = QString::number(QRandomGenerator::global()->generate64(), 36);
}

void ServerFixture::startServer() {
  // A test may call this again to restart with other timeouts. url_ and the data folder stay the
  // same, so the rows survive, but port 0 may give another port: target() has to be read again and
  // clients connected anew.
  if (server_) server_->shutdown();
  AppServerOptions options;
  options.databaseUrl = url_;
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir_.filePath(QStringLiteral("data"));
  options.statementTimeoutMs = statementTimeoutMs_;
  options.metricsLogSeconds = metricsLogSeconds_;
  options.countTimeoutMs = countTimeoutMs_;
  server_ = std::make_unique<AppServer>(options);
  server_->start();
}

void ServerFixture::TearDown() {
  // server_ is null when SetUp skipped for want of a database.
  if (server_) server_->shutdown();
  setLogEnabled(true);
}

std::unique_ptr<AppServerClient> ServerFixture::connectedClient() {
  ClientOptions options;
  options.target = target();
  auto client = std::make_unique<AppServerClient>(options);
  client->connect(QString::fromLatin1(kServerClassId), QString::fromLatin1(kServerProgId), QStringLiteral("PC-TEST"));
  return client;
}

void ServerFixture::makeUser(const QString& user, const QString& type, const QString& rights) {
  auto c = direct();
  addUser(*c, user, user, type, password_);
  // The company row takes the code in upper case: a test that passes "ana" gets a GN_UEMPR row for
  // "ANA" in company 1.
  c->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES (:U, 1)"),
             {Param{QStringLiteral("U"), user.toUpper(), db::FieldType::Unknown}});
  grantRights(*c, user, QStringLiteral("ZNmVorel"), 1, rights);
}

std::unique_ptr<AppServerClient> ServerFixture::loggedInClient(const QString& user, const QString& type,
                                                               const QString& rights) {
  makeUser(user, type, rights);
  auto client = connectedClient();
  std::vector<db::Variant> args = support::programLoginArgs({.user = user, .password = password_, .type = type});
  client->invoke(QStringLiteral("ProgramLogin"), args);
  EXPECT_TRUE(args[1].isArray());
  // EXPECT_TRUE does not stop the function, so this check keeps the elements from being read out
  // of something that is not an array. Element 4 must be false for a good login, and element 3 is
  // printed when it is not.
  if (args[1].isArray()) {
    EXPECT_FALSE(args[1].at(4).toBool()) << args[1].at(3).toString().toStdString();
  }
  return client;
}

int ServerFixture::count(const QString& sql) {
  // Counts the rows the query returns, so a SELECT COUNT(*) would give 1 whatever the number in
  // it.
  return static_cast<int>(direct()->query(sql).rows.size());
}

}  // namespace zentio::server::testing
