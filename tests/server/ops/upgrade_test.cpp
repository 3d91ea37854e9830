// Upgrades keep every row: a database of each earlier schema version, filled with the demo installation, is
// migrated to the newest and compared row by row, value by value. A database newer than the server is refused.

#include "support/test_databases.h"

#include "demo/demo_data.h"
#include "engines/log.h"
#include "rpc/app_server.h"
#include "schema/migrations.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <vector>

namespace zentio::server::testing {
namespace {

using Row = std::vector<db::Variant>;
using Contents = std::map<QString, std::vector<Row>>;  // table (upper case) -> rows in a stable order

// Puts each value's kind in front of its text, so the number 1 and the text "1" give different
// keys. The separator keeps neighbouring values apart. The key serves both to sort rows and to
// show which one differs.
QString rowKey(const Row& row) {
  QStringList parts;
  for (const auto& value : row)
    parts << QString::number(static_cast<int>(value.kind())) + u':' + value.toDisplayString();
  return parts.join(u'\x1f');
}

QStringList tablesOf(Connection& connection, EngineKind engine) {
  // Each engine lists its tables in its own catalogue. On SQLite the names starting with sqlite_
  // are its internal tables and are left out.
  const QString sql =
      engine == EngineKind::Sqlite
          ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")
          : QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname IN ('public', 'zentio')");
  QStringList tables;
  // PostgreSQL folds unquoted names to lower case, so upper case gives one spelling for both
  // engines. The names go unquoted into the SELECT later, where case does not matter.
  for (const auto& row : connection.query(sql).rows) tables << row.front().toString().toUpper();
  tables.removeAll(QStringLiteral("ZN_VERSI"));  // the one table an upgrade is meant to change
  tables.sort();
  return tables;
}

Contents contentsOf(Connection& connection, const QStringList& tables) {
  Contents contents;
  for (const QString& table : tables) {
    std::vector<Row> rows = connection.query(QStringLiteral("SELECT * FROM %1").arg(table)).rows;
    // A SELECT without ORDER BY promises no order, and an upgrade may rewrite a table. Sorting by
    // the key lines up the rows of both readings; rows with equal keys may change places without
    // effect on the comparison of keys.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return rowKey(a) < rowKey(b); });
    contents[table] = std::move(rows);
  }
  return contents;
}

class UpgradeTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override { setLogEnabled(false); }
  void TearDown() override { setLogEnabled(true); }

  QString freshUrl(const QString& name) {
    QString why;
    QString url =
        GetParam() == TestEngine::Postgres ? freshPostgresUrl(&why) : QStringLiteral("sqlite:") + dir_.filePath(name);
    if (url.isEmpty()) ADD_FAILURE() << why.toStdString();
    return url;
  }
  // GTEST_SKIP returns from the function it stands in, so it has to be in the test's body. This
  // one just answers, and leaves the reason in skipped_ for the message.
  bool available() {
    QString why;
    if (GetParam() == TestEngine::Postgres && postgresTestUrl(&why).isEmpty()) {
      skipped_ = why;
      return false;
    }
    return true;
  }

  QTemporaryDir dir_;
  QString skipped_;
};

TEST_P(UpgradeTest, EachEarlierVersionWithDataUpgradesKeepingEveryRowAndValue) {
  if (!available()) GTEST_SKIP() << skipped_.toStdString();
  ASSERT_GT(schemaVersion(), 1) << "there is an earlier version to upgrade from";
  // With a newest version of 4 this runs for 1, 2 and 3, each on a database of its own.
  for (int earlier = 1; earlier < schemaVersion(); ++earlier) {
    SCOPED_TRACE(earlier);
    auto database = Database::open(freshUrl(QStringLiteral("v%1.db").arg(earlier)));
    auto connection = database->acquire();
    migrateTo(*connection, database->kind(), earlier);
    ASSERT_EQ(connection->query(QStringLiteral("SELECT MAX(NUM_VERS) FROM ZN_VERSI")).rows.at(0).at(0).toInt(),
              earlier);
    // The demo data goes in while the schema is still the earlier one, so the loader has to work
    // with every earlier version.
    loadDemoData(*connection, database->kind(), dir_.filePath(QStringLiteral("files%1").arg(earlier)),
                 DemoPasswords{QStringLiteral("clave-de-prueba")});
    // Listed before the upgrade: these tables must still exist afterwards, while tables the
    // upgrade adds are not compared.
    const QStringList tables = tablesOf(*connection, database->kind());
    const Contents before = contentsOf(*connection, tables);
    std::size_t rows = 0;
    for (const auto& [table, content] : before) rows += content.size();
    // Empty tables would pass every comparison below, so the test first makes sure there is
    // something to lose.
    ASSERT_GT(rows, 100u) << "the fixture is filled";

    migrate(*connection, database->kind());
    EXPECT_EQ(connection->query(QStringLiteral("SELECT MAX(NUM_VERS) FROM ZN_VERSI")).rows.at(0).at(0).toInt(),
              schemaVersion());
    const QStringList after = tablesOf(*connection, database->kind());
    for (const QString& table : tables) EXPECT_TRUE(after.contains(table)) << table.toStdString();
    // Read with SELECT * again, so a column added to one of these tables would lengthen the keys
    // of its rows and fail the comparison.
    const Contents upgraded = contentsOf(*connection, tables);
    for (const auto& [table, content] : before) {
      SCOPED_TRACE(table.toStdString());
      const auto& now = upgraded.at(table);
      ASSERT_EQ(now.size(), content.size());
      // Row by row, so that a failure shows the rows that differ. The comparison after it is of
      // the values themselves, not of their display text.
      for (std::size_t i = 0; i < content.size(); ++i) EXPECT_EQ(rowKey(now[i]), rowKey(content[i]));
      EXPECT_TRUE(now == content);
    }
  }
}

TEST_P(UpgradeTest, ASchemaNewerThanTheServerIsRefused) {
  if (!available()) GTEST_SKIP() << skipped_.toStdString();
  const QString url = freshUrl(QStringLiteral("newer.db"));
  {
    auto database = Database::open(url);
    auto connection = database->acquire();
    migrate(*connection, database->kind());
    // Records a version one above the newest known, for example 5 when the newest is 4, as a later
    // server would have left it.
    connection->execute(
        QStringLiteral("INSERT INTO ZN_VERSI (NUM_VERS, FEC_APLI) VALUES (:V, CURRENT_TIMESTAMP)"),
        {{QStringLiteral("V"), db::Variant(static_cast<std::int32_t>(schemaVersion() + 1)), db::FieldType::Integer}});
    EXPECT_THROW(migrate(*connection, database->kind()), std::runtime_error);
    EXPECT_THROW(requireKnownSchema(*connection), std::runtime_error);
  }
  // The server is started with migration on and with it off, and must refuse the database either
  // way. The connection used above is closed by then, at the end of its scope.
  for (const bool migrating : {true, false}) {
    SCOPED_TRACE(migrating);
    AppServerOptions options;
    options.databaseUrl = url;
    options.listen = QStringLiteral("127.0.0.1:0");
    options.dataDir = dir_.filePath(QStringLiteral("data"));
    options.migrate = migrating;
    AppServer server(options);
    try {
      server.start();
      ADD_FAILURE() << "the server started on a schema it does not know";
    } catch (const std::runtime_error& e) {
      // Other failures at start may also be runtime errors, so the message must say that the
      // schema is newer.
      EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, UpgradeTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& param) { return engineName(param.param); });

}  // namespace
}  // namespace zentio::server::testing
