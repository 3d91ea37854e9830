/*
 * Checks the SQL that each engine's dialect writes by running it on that engine, then checks text
 * rewriting alone with no database. The fixture opens the engine's database and builds ZT_DIAL
 * from a schema definition, so the generated CREATE TABLE is under test along with the statements.
 * Tests get the dialect from the open database and run its upserts and locks through the one
 * connection. The closing test fetches both dialects by engine kind and compares how they read the
 * same statement.
 */
#include "engines/dialect.h"

#include "engines/database.h"
#include "engines/sql_text.h"
#include "schema/table_def.h"
#include "support/test_databases.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace zentio::server {
namespace {

using testing::TestEngine;

Param p(const char* name, db::Variant value, db::FieldType type = db::FieldType::Unknown) {
  return Param{QString::fromUtf8(name), std::move(value), type};
}

// The dialect's answers as each engine runs them: a statement it writes either works there or the test fails.
class DialectTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    QString why;
    const QString url = testing::testDatabaseUrl(GetParam(), dir_, &why);
    if (url.isEmpty()) GTEST_SKIP() << why.toStdString();
    database_ = Database::open(url);
    connection_ = database_->acquire();
    connection_->execute(QStringLiteral("DROP TABLE IF EXISTS ZT_DIAL"));
    // NOM_EMPL takes at most 5 characters and COD_EMPR is the whole key. The other columns may be
    // left out of an insert, which the locking test relies on when it gives the key alone.
    connection_->execute(schema::createTableSql({"ZT_DIAL",
                                                 {schema::smallint("COD_EMPR", true), schema::text("NOM_EMPL", 5),
                                                  schema::integer("NUM_FALL"), schema::blob("IMG_FOTO")},
                                                 {"COD_EMPR"}},
                                                database_->kind()));
  }

  // Valid only after SetUp has opened the database, and only as long as database_ lives.
  const Dialect& dialect() const { return database_->dialect(); }

  QTemporaryDir dir_;
  std::unique_ptr<Database> database_;
  std::shared_ptr<Connection> connection_;
};

TEST_P(DialectTest, TheConnectionSpeaksItsDatabasesDialect) {
  // The addresses are compared, not the contents: connection and database must share one dialect
  // object.
  EXPECT_EQ(&connection_->dialect(), &database_->dialect());
  EXPECT_EQ(database_->engineWord(), dialect().word());
  EXPECT_TRUE(dialect().isNamedBy(dialect().word()));
  EXPECT_FALSE(dialect().isNamedBy(QStringLiteral("MSSQL")));
}

// What one engine refuses by type the other refuses by the column's check: the same rows fail on both.
TEST_P(DialectTest, ColumnsRefuseWhatTheirTypeCannotHold) {
  // Each case breaks one column and keeps the others valid: six characters where five fit, 40000
  // where a small integer ends at 32767, and letters in an integer column. 40000 is declared
  // Integer because that type can hold it, which leaves the refusal to the column.
  const struct {
    const char* what;
    std::vector<Param> params;
  } cases[] = {
      {"text too long", {p("E", 1, db::FieldType::SmallInt), p("N", QStringLiteral("ABCDEF")), p("F", 1)}},
      {"small integer out of range", {p("E", 40000, db::FieldType::Integer), p("N", QStringLiteral("A")), p("F", 1)}},
      {"text in an integer",
       {p("E", 1, db::FieldType::SmallInt), p("N", QStringLiteral("A")), p("F", QStringLiteral("x"))}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(
        connection_->execute(QStringLiteral("INSERT INTO ZT_DIAL (COD_EMPR, NOM_EMPL, NUM_FALL) VALUES (:E, :N, :F)"),
                             c.params),
        SqlError);
  }
  // Exactly five characters is the longest name that fits. The insert also proves that the refused
  // rows were not stored, since two of them used this same key.
  EXPECT_EQ(
      connection_->execute(QStringLiteral("INSERT INTO ZT_DIAL (COD_EMPR, NOM_EMPL, NUM_FALL) VALUES (:E, :N, :F)"),
                           {p("E", 1, db::FieldType::SmallInt), p("N", QStringLiteral("ABCDE")), p("F", 7)}),
      1);
}

TEST_P(DialectTest, AnUpsertInsertsOrSetsTheRowOfItsKey) {
  // The value list takes whole SQL expressions, not just placeholders, and they must apply both
  // when the row is inserted and when it is updated.
  const QString upsert = dialect().upsert(QStringLiteral("ZT_DIAL"), {"COD_EMPR", "NOM_EMPL", "NUM_FALL"},
                                          {":E", ":N", "COALESCE(:F, 0) + 1"}, {"COD_EMPR"});
  auto run = [&](int company, const char* name, const db::Variant& failures) {
    connection_->execute(upsert, {p("E", company, db::FieldType::SmallInt), p("N", QString::fromUtf8(name)),
                                  p("F", failures, db::FieldType::Integer)});
  };
  // Null counts as 0, so ANA is stored with 1 and LUIS with 10 + 1 = 11. The third call meets key
  // 1 again and replaces ANA by EVA with 4 + 1 = 5; the stored 1 plays no part.
  run(1, "ANA", db::Variant::null());
  run(2, "LUIS", 10);
  run(1, "EVA", 4);
  const QueryResult rows =
      connection_->query(QStringLiteral("SELECT COD_EMPR, NOM_EMPL, NUM_FALL FROM ZT_DIAL ORDER BY COD_EMPR"));
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(rows.rows[0][1].toString(), QStringLiteral("EVA"));
  EXPECT_EQ(rows.rows[0][2].toInt(), 5);
  EXPECT_EQ(rows.rows[1][1].toString(), QStringLiteral("LUIS"));
  EXPECT_EQ(rows.rows[1][2].toInt(), 11);

  // Nothing but the key: an existing row stays as it is.
  const QString keyOnly = dialect().upsert(QStringLiteral("ZT_DIAL"), {"COD_EMPR"}, {":E"}, {"COD_EMPR"});
  // The result is the number of rows changed: 0 for company 1, which exists already, and 1 for the
  // new company 3.
  EXPECT_EQ(connection_->execute(keyOnly, {p("E", 1, db::FieldType::SmallInt)}), 0);
  EXPECT_EQ(connection_->execute(keyOnly, {p("E", 3, db::FieldType::SmallInt)}), 1);
}

TEST_P(DialectTest, ALockedTableWaitsForTheTransaction) {
  // The lock is taken inside a transaction because PostgreSQL accepts LOCK TABLE only there and
  // holds it until the transaction ends.
  Transaction transaction(*connection_);
  // An empty text means the engine has no lock statement to run, so nothing is executed. In both
  // cases the same transaction must still be able to insert and commit.
  if (const QString lock = dialect().lockTable(QStringLiteral("ZT_DIAL")); !lock.isEmpty()) {
    connection_->execute(lock);
  }
  connection_->execute(QStringLiteral("INSERT INTO ZT_DIAL (COD_EMPR) VALUES (:E)"),
                       {p("E", 9, db::FieldType::SmallInt)});
  transaction.commit();
  EXPECT_EQ(connection_->query(QStringLiteral("SELECT COD_EMPR FROM ZT_DIAL")).rows.size(), 1u);
}

// The login answer names the database, never the folders it lies in.
TEST_P(DialectTest, TheDatabasesNameIsNoPath) {
  const QString name = dialect().databaseName(*connection_);
  EXPECT_FALSE(name.isEmpty());
  EXPECT_FALSE(name.contains(u'/')) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, DialectTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return testing::engineName(testInfo.param); });

// The statement text each engine reads, without a database.
TEST(Dialects, PlaceholdersAndQuotingFollowTheEngine) {
  const Dialect& sqlite = dialectOf(EngineKind::Sqlite);
  const Dialect& pg = dialectOf(EngineKind::Postgres);
  // The second :A reuses slot 1. The name in brackets gets a slot only on PostgreSQL, where it
  // becomes $3.
  const QString statement = QStringLiteral("SELECT :A, :B, :A, E':C', [:D]");
  // E'...' is text on PostgreSQL only; [...] an identifier on SQLite only.
  EXPECT_EQ(sql::placeholders(statement, sqlite).statement, QStringLiteral("SELECT ?1, ?2, ?1, E':C', [:D]"));
  EXPECT_EQ(sql::placeholders(statement, pg).statement, QStringLiteral("SELECT $1, $2, $1, E':C', [$3]"));
  // Each dialect keeps the section marked with its own engine and drops the other together with
  // its markers.
  EXPECT_EQ(sqlite.resolve(QStringLiteral("SELECT {IF SQLITE}1{FI}{IF PG}2{FI}")), QStringLiteral("SELECT 1"));
  EXPECT_EQ(pg.resolve(QStringLiteral("SELECT {IF SQLITE}1{FI}{IF PG}2{FI}")), QStringLiteral("SELECT 2"));
  EXPECT_TRUE(sqlite.serverSchema().isEmpty());
  EXPECT_FALSE(pg.serverSchema().isEmpty());
}

}  // namespace
}  // namespace zentio::server
