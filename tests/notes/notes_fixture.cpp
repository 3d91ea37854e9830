/*
 * Gives each notes test its own running application server on an emptied test database, plus
 * helpers that act on it. SetUp starts the server and leaves one company in place; the helpers
 * need that server, so they work only after it. makeUser prepares an account directly in the
 * database, while login goes through the server's port as a client would, both using the same
 * password. TearDown stops the server and puts back the process-wide state, the log switch and
 * ZENTIO_ROOT.
 */
#include "notes_fixture.h"
#include "support/login.h"

#include "auth/users.h"
#include "engines/database.h"
#include "engines/log.h"
#include "util/suite_paths.h"

#include <QDir>
#include <QFile>

#include <sodium.h>

namespace zentio::notes::testing {

void NotesServerTest::SetUp() {
  server::setLogEnabled(false);
  QString why;
  const QString url = server::testing::testDatabaseUrl(GetParam(), dir_, &why);
  // An empty address means this engine cannot be used here; the reason becomes the skip message.
  if (url.isEmpty()) GTEST_SKIP() << why.toStdString();
  // sodium_init gives 0 the first time and 1 when already initialised, so both pass. It has to
  // precede the random key below.
  ASSERT_GE(sodium_init(), 0);
  key_.resize(32);
  randombytes_buf(key_.data(), 32);
  server::AppServerOptions options;
  options.databaseUrl = url;
  // Port 0 lets the system pick a free one; login asks the server which it got.
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir_.filePath(QStringLiteral("data"));
  options.secretKey = key_;
  server_ = std::make_unique<server::AppServer>(options);
  server_->start();
  auto c = server_->database().acquire();
  for (const char* table :
       {"GN_NOTAS", "GN_NFILE", "GN_CONOT", "ZN_SESION", "ZN_PERMI", "ZN_CLAVE", "GN_UEMPR", "GN_USUAR", "GN_EMPRE"}) {
    c->execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
  }
  // makeUser links its users to company 1 and grants their rights there.
  c->execute(
      QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (1, 'ZEN', "
                     "'Zentio Pruebas', 900100)"));
  previousRoot_ = qgetenv("ZENTIO_ROOT");
  qputenv("ZENTIO_ROOT", dir_.filePath(QStringLiteral("root")).toUtf8());
}

void NotesServerTest::TearDown() {
  // TearDown also runs after a skipped SetUp, when no server was created.
  if (server_) server_->shutdown();
  if (previousRoot_.isEmpty()) {
    qunsetenv("ZENTIO_ROOT");
  } else {
    qputenv("ZENTIO_ROOT", previousRoot_);
  }
  server::setLogEnabled(true);
}

void NotesServerTest::makeUser(const QString& user, const QString& name, const QString& mailbox,
                               const QString& mailPassword) {
  auto c = server_->database().acquire();
  server::addUser(*c, user, name, QStringLiteral("C"), password_);
  // The direct statements match the user code in capitals, so "ana" is looked up as "ANA".
  c->execute(QStringLiteral("UPDATE GN_USUAR SET USU_MBOX = :M WHERE COD_USUA = :U"),
             {{QStringLiteral("M"), db::Variant(mailbox), db::FieldType::String},
              {QStringLiteral("U"), db::Variant(user.toUpper()), db::FieldType::String}});
  c->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES (:U, 1)"),
             {{QStringLiteral("U"), db::Variant(user.toUpper()), db::FieldType::String}});
  server::grantRights(*c, user, QStringLiteral("ZNmVorel"), 1, QStringLiteral("all"));
  // The mailbox password is stored by a server call made as the user, so the account, company link
  // and rights come first.
  if (!mailPassword.isEmpty()) {
    auto connection = login(user);
    std::vector<db::Variant> args{db::Variant(mailPassword)};
    connection->call(QStringLiteral("GuardarClaveBuzon"), args);
  }
}

std::unique_ptr<data::SDCOMConnection> NotesServerTest::login(const QString& user) {
  auto c = std::make_unique<data::SDCOMConnection>();
  c->setComputerName(QStringLiteral("127.0.0.1:%1").arg(server_->port()));
  c->setServerGUID(QString::fromLatin1(server::kServerClassId));
  c->setServerName(QString::fromLatin1(server::kServerProgId));
  std::vector<db::Variant> args = support::programLoginArgs({.user = user, .password = password_});
  c->call(QStringLiteral("ProgramLogin"), args);
  // Element 4 of the answer being true marks a refused login, and args[2] carries the text to
  // show. A failure is recorded but the connection is still returned, as ASSERT cannot be used in
  // a function that returns a value.
  EXPECT_TRUE(args[1].isArray() && !args[1].at(4).toBool()) << args[2].toString().toStdString();
  return c;
}

// Replaces the whole file; the caller passes only the lines that go under the section heading.
void NotesServerTest::writeMailSettings(const QString& text) {
  const QString path = util::SuitePaths::textosIni();
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(("[CORREO]\n" + text).toUtf8());
}

// Counts the rows returned, so a SELECT COUNT(*) would give 1 whatever the table holds.
int NotesServerTest::count(const QString& sql) {
  return static_cast<int>(server_->database().acquire()->query(sql).rows.size());
}

}  // namespace zentio::notes::testing
