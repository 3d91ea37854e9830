/*
 * Gives each parameterised test a migrated database, one connection and a registry of methods, and
 * runs the handlers directly, without starting an AppServer. SetUp picks the URL by engine, then
 * opens and migrates the database, prepares the data folder and registers the methods. call()
 * looks a method up and gives its handler a context built from the fixture's database, connection,
 * session and settings; login() goes through it as well.
 */
#include "suite_fixture.h"

#include "support/demo_server.h"

#include "demo/demo_data.h"
#include "methods/suite_methods.h"
#include "ops/data_layout.h"
#include "schema/migrations.h"

#include <QDir>
#include <QRandomGenerator>

namespace zentio::server::testing {

const QString& SuiteTest::demoPassword() {
  return ::zentio::server::testing::demoPassword();
}

void SuiteTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  QString why;
  // Each test starts from an empty installation: on PostgreSQL a database of its own, set up with the roles.
  const QString url =
      GetParam() == TestEngine::Postgres ? freshPostgresUrl(&why) : testDatabaseUrl(GetParam(), dir_, &why);
  // The skip returns from SetUp with database_ and connection_ still null, and GoogleTest runs
  // TearDown all the same.
  if (url.isEmpty()) GTEST_SKIP() << why.toStdString();
  database_ = Database::open(url);
  connection_ = database_->acquire();
  migrate(*connection_, database_->kind());
  // The layout of a real server: the database (when a file) apart from the served folder.
  const DataLayout layout(dir_.filePath(QStringLiteral("data")));
  prepareDataFolder(layout, false, sqlitePathOf(url));
  settings_.filesDir = layout.filesDir;
  if (const QString sqlite = sqlitePathOf(url); !sqlite.isEmpty()) settings_.databaseFiles = sqliteFilesOf(sqlite);
  registerSuiteMethods(registry_);
  session_.token = QStringLiteral("test-session");
}

void SuiteTest::TearDown() {
  // The connection was acquired from the database, so it is let go first. Both resets do nothing
  // after a skipped SetUp.
  connection_.reset();
  database_.reset();
}

void SuiteTest::loadDemo() {
  loadDemoData(*connection_, database_->kind(), settings_.filesDir, DemoPasswords{demoPassword()});
}

db::Variant SuiteTest::call(const QString& method, std::vector<db::Variant>& args) {
  const MethodRegistry::Entry* entry = registry_.find(method);
  if (!entry) throw std::runtime_error("no such method: " + method.toStdString());
  if (entry->requiresLogin && !session_.authenticated) throw std::runtime_error("not logged in");
  CallContext context{*database_, *connection_, session_, settings_};
  return entry->handler(context, args);
}

db::Variant SuiteTest::login(const QString& user, const QString& password, int company, const QString& program) {
  std::vector<db::Variant> args = {
      db::Variant::arrayOf({db::Variant(QStringLiteral("{F7EF978D-063C-41D8-BE26-1407CCF1D215}")), db::Variant(user),
                            db::Variant(password), db::Variant(QStringLiteral("C")),
                            db::Variant(static_cast<std::int32_t>(company)), db::Variant(program),
                            db::Variant(QStringLiteral("127.0.0.1")), db::Variant(QStringLiteral("DCOM"))}),
      db::Variant(), db::Variant(QString())};
  const db::Variant status = call(QStringLiteral("ProgramLogin"), args);
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. args[2] is
  // the message slot, printed when the status is not 0.
  EXPECT_EQ(status.toInt(), 0) << args[2].toString().toStdString();
  return args[1];
}

std::int64_t SuiteTest::count(const QString& sql, const std::vector<Param>& params) {
  const QueryResult result = connection_->query(sql, params);
  // Reads the first column of the first row, so the SQL must return at least one row, as SELECT
  // COUNT(*) does.
  return result.rows.at(0).at(0).toInt64();
}

}  // namespace zentio::server::testing
