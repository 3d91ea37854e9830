/*
 * Runs a real server process for a test and gives it two ways in: RPC clients, and a database
 * connection opened by the test process itself. SetUp starts the server before it seeds company,
 * user and rights through direct(), because those inserts need the tables to exist. Clients take
 * the server's target when they are created, so a restart on another port calls for new ones.
 */
#include "process_fixture.h"

#include "auth/users.h"
#include "engines/log.h"
#include "ops/data_layout.h"
#include "rpc/app_server.h"
#include "schema/migrations.h"

#include <QRandomGenerator>

namespace zentio::server::testing {

DeltaRecord cardInsert(int employee, const QString& name) {
  DeltaRecord record;
  record.kind = UpdateKind::Insert;
  record.changed = {{QStringLiteral("COD_EMPR"), db::Variant(std::int16_t{1})},
                    {QStringLiteral("COD_EMPL"), db::Variant(static_cast<double>(employee))},
                    {QStringLiteral("RMT_SOLI"), db::Variant(std::int32_t{0})},
                    {QStringLiteral("TIP_REGI"), db::Variant(QStringLiteral("E"))},
                    {QStringLiteral("NOM_EMPL"), db::Variant(name)}};
  return record;
}

void ProcessServerTest::SetUp() {
  setLogEnabled(false);
  ASSERT_TRUE(dir_.isValid());
  if (GetParam() == TestEngine::Sqlite) {
    url_ = QStringLiteral("sqlite:") + DataLayout(dataDir()).defaultDatabase;
  } else {
    QString why;
    url_ = freshPostgresUrl(&why);
    // The skip leaves SetUp here, yet TearDown still runs, with no server started and database_
    // null.
    if (url_.isEmpty()) GTEST_SKIP() << why.toStdString();
  }
  // Up to 13 random base-36 characters, so finding them in a log is no coincidence.
  password_ = QString::number(QRandomGenerator::global()->generate64(), 36);
  startServer();
  // A failed ASSERT inside startServer returns only from startServer, so SetUp has to stop by
  // itself.
  if (HasFatalFailure()) return;
  auto c = direct();
  c->execute(
      QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (1, 'ZEN', "
                     "'Zentio Pruebas', 900100)"));
  addUser(*c, kUser, kUser, QStringLiteral("D"), password_);
  c->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES (:U, 1)"),
             {Param{QStringLiteral("U"), kUser, db::FieldType::Unknown}});
  grantRights(*c, kUser, QStringLiteral("ZNmVorel"), 1, QStringLiteral("all"));
}

void ProcessServerTest::TearDown() {
  database_.reset();
  server_.stop();
  setLogEnabled(true);
}

QString ProcessServerTest::databaseFile() const {
  return sqlitePathOf(url_);
}

void ProcessServerTest::startServer(const QStringList& extra, bool samePort) {
  // Read before the stop, so that the new process can be given the old one's port.
  const int port = samePort ? server_.port() : 0;
  server_.stop();
  QStringList options = {QStringLiteral("--data-dir"), dataDir()};
  // SQLite: the server's own default database, as an installation has it.
  if (GetParam() == TestEngine::Postgres) options << QStringLiteral("--db") << url_;
  QString why;
  ASSERT_TRUE(server_.start(options + extra, &why, port)) << why.toStdString();
}

std::unique_ptr<AppServerClient> ProcessServerTest::connectedClient() {
  ClientOptions options;
  options.target = server_.target();
  options.timeoutSeconds = 20;
  auto client = std::make_unique<AppServerClient>(options);
  client->connect(QString::fromLatin1(kServerClassId), QString::fromLatin1(kServerProgId), QStringLiteral("PC-TEST"));
  return client;
}

// Index 4 of the answer flags a refusal and index 3 holds its text. A missing answer gives a
// non-empty string, so it can't pass for an accepted login.
QString ProcessServerTest::loginMessage(AppServerClient& client, const QString& user, const QString& password) {
  std::vector<db::Variant> args = {
      db::Variant::arrayOf({QStringLiteral("SHELL"), user, password, QStringLiteral("D"), std::int16_t{1},
                            QStringLiteral("ZNmVorel"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")}),
      db::Variant(), QString()};
  client.invoke(QStringLiteral("ProgramLogin"), args);
  if (!args[1].isArray()) return QStringLiteral("no answer");
  return args[1].at(4).toBool() ? args[1].at(3).toString() : QString();
}

std::unique_ptr<AppServerClient> ProcessServerTest::loggedInClient() {
  auto client = connectedClient();
  const QString message = loginMessage(*client, kUser, password_);
  // ASSERT needs a void function; after a refused login the client is still returned.
  EXPECT_TRUE(message.isEmpty()) << message.toStdString();
  return client;
}

// Opened on first use and kept; after database_.reset() the next call opens it anew.
std::shared_ptr<Connection> ProcessServerTest::direct() {
  if (!database_) database_ = Database::open(url_);
  return database_->acquire();
}

// Counts returned rows, so pass SELECT 1: a SELECT COUNT(*) would give 1 whatever the total.
int ProcessServerTest::count(const QString& sql) {
  return static_cast<int>(direct()->query(sql).rows.size());
}

}  // namespace zentio::server::testing
