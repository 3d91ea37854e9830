/*
 * Checks on SQLite and PostgreSQL how connections bind parameters, return typed rows and column
 * metadata, report errors, and handle transactions and threads. Before each test the fixture gets
 * the engine's URL, opens the database, takes one connection and rebuilds ZT_CARD, so a test
 * starts with no rows and sees only what it inserts. Statements name their parameters with a
 * colon, and the values travel beside them as Param objects. The last suite reuses the same
 * fixture for syntax that only PostgreSQL reads.
 */
#include "engines/database.h"

#include "support/error_message.h"
#include "support/test_databases.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <thread>

namespace zentio::server {
namespace {

using testing::TestEngine;

// The name goes without its colon. With the type left Unknown no conversion is asked for; a
// declared type makes the value convert before it is used, as DeclaredParameterTypeConverts shows.
Param p(const char* name, db::Variant value, db::FieldType type = db::FieldType::Unknown) {
  return Param{QString::fromUtf8(name), std::move(value), type};
}

// One engine, one connection, and a table shaped like the suite's: a composite key, typed columns.
class DatabaseTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    QString why;
    const QString url = testing::testDatabaseUrl(GetParam(), dir_, &why);
    // GTEST_SKIP returns from SetUp and GoogleTest then leaves out the test body, so the null
    // database_ and connection_ are not touched when an engine has no URL.
    if (url.isEmpty()) GTEST_SKIP() << why.toStdString();
    database_ = Database::open(url);
    connection_ = database_->acquire();
    // A table left behind by an earlier test or run would make the CREATE TABLE below fail.
    connection_->execute(QStringLiteral("DROP TABLE IF EXISTS ZT_CARD"));
    // The column order matters: TypedValuesRoundTrip inserts without a column list and reads
    // SELECT * by position. Only the binary column's type differs between engines, and it fills
    // %1.
    connection_->execute(
        QStringLiteral("CREATE TABLE ZT_CARD (COD_EMPR SMALLINT NOT NULL, NRO_SOLI INTEGER NOT NULL, NOM_EMPL "
                       "VARCHAR(40) NOT NULL, "
                       "OBS_SOLI VARCHAR(200), FEC_SOLI TIMESTAMP, VAL_CARN NUMERIC(12,2), IMG_FOTO %1, "
                       "PRIMARY KEY (COD_EMPR, NRO_SOLI))")
            .arg(GetParam() == TestEngine::Sqlite ? "BLOB" : "BYTEA"));
  }

  // The company is fixed at 1, so the number alone decides the key: a second call with the same
  // number breaks the primary key. The columns not listed stay null.
  void insertCard(int number, const QString& name) {
    connection_->execute(QStringLiteral("INSERT INTO ZT_CARD (COD_EMPR, NRO_SOLI, NOM_EMPL) VALUES (:E, :N, :NOM)"),
                         {p("E", std::int16_t{1}), p("N", number), p("NOM", name)});
  }

  // Members are destroyed in reverse order, so the connection goes first, then the database, and
  // the temporary directory last. Keep this order, or the directory could be removed while a
  // database in it is still open.
  QTemporaryDir dir_;
  std::unique_ptr<Database> database_;
  std::shared_ptr<Connection> connection_;
};

TEST_P(DatabaseTest, TypedValuesRoundTrip) {
  const QDateTime when(QDate(2024, 2, 29), QTime(13, 45, 7));
  // The length is explicit because the first byte is zero: read as a C string, the photo would be
  // empty. Three escaped bytes and the four letters make 7.
  const QByteArray photo("\x00\x01\xffJPEG", 7);
  // The name holds quotes and ":x" to show that a bound value is not scanned for parameters.
  // 1234.5 has an exact binary form and fits NUMERIC(12,2), so the comparison below loses nothing
  // to rounding.
  connection_->execute(QStringLiteral("INSERT INTO ZT_CARD VALUES (:E, :N, :NOM, :OBS, :FEC, :VAL, :IMG)"),
                       {p("E", std::int16_t{7}), p("N", 42), p("NOM", QStringLiteral("Peña ':x'")),
                        p("OBS", db::Variant::null()), p("FEC", when), p("VAL", 1234.5), p("IMG", photo)});
  const QueryResult r = connection_->query(QStringLiteral("SELECT * FROM ZT_CARD"));
  ASSERT_EQ(r.rows.size(), 1u);
  const auto& row = r.rows[0];
  EXPECT_EQ(row[0], db::Variant(std::int16_t{7}));
  EXPECT_EQ(row[1], db::Variant(std::int32_t{42}));
  EXPECT_EQ(row[2], db::Variant(QStringLiteral("Peña ':x'")));
  EXPECT_TRUE(row[3].isNull());
  EXPECT_EQ(row[4].toDateTime(), when);
  EXPECT_DOUBLE_EQ(row[5].toDouble(), 1234.5);
  EXPECT_EQ(row[6].toBytes(), photo);
}

// The table is empty, so the grouped query returns no rows, yet the columns must still be
// described. Plain columns keep the size, NOT NULL and key flags of the table even through GROUP
// BY.
TEST_P(DatabaseTest, ColumnMetadataFromTheTable) {
  const QueryResult r = connection_->query(
      QStringLiteral("SELECT COD_EMPR, NRO_SOLI, NOM_EMPL, OBS_SOLI, FEC_SOLI, IMG_FOTO, COUNT(*) AS CUANTOS "
                     "FROM ZT_CARD GROUP BY COD_EMPR, NRO_SOLI, NOM_EMPL, OBS_SOLI, FEC_SOLI, IMG_FOTO"));
  ASSERT_EQ(r.columns.size(), 7u);
  struct Expected {
    const char* name;
    db::FieldType type;
    int size;
    bool required;
    bool inKey;
  };
  // Size is the declared length for VARCHAR columns, 40 and 200 here, and 0 for the other types.
  // The order must match the SELECT list, since the loop pairs entries by index.
  const Expected expected[] = {
      {"COD_EMPR", db::FieldType::SmallInt, 0, true, true},   {"NRO_SOLI", db::FieldType::Integer, 0, true, true},
      {"NOM_EMPL", db::FieldType::String, 40, true, false},   {"OBS_SOLI", db::FieldType::String, 200, false, false},
      {"FEC_SOLI", db::FieldType::DateTime, 0, false, false}, {"IMG_FOTO", db::FieldType::Blob, 0, false, false},
  };
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(r.columns[i].name, QString::fromUtf8(expected[i].name));
    EXPECT_EQ(r.columns[i].type, expected[i].type);
    EXPECT_EQ(r.columns[i].size, expected[i].size);
    EXPECT_EQ(r.columns[i].required, expected[i].required);
    EXPECT_EQ(r.columns[i].inKey, expected[i].inKey);
  }
  // A computed column has no table column behind it, so only its alias and its absence from the
  // key are checked.
  EXPECT_EQ(r.columns[6].name, QStringLiteral("CUANTOS"));
  EXPECT_FALSE(r.columns[6].inKey);
}

// Card 1 is found through the quoted ':N' as plain text, card 2 through :n bound to 2, which also
// shows that names match without regard to case. The literal is the same in both rows, so their
// order does not matter.
TEST_P(DatabaseTest, ParametersBindByNameNeverInsideQuotes) {
  insertCard(1, QStringLiteral(":N"));
  insertCard(2, QStringLiteral("Ana"));
  const QueryResult r = connection_->query(
      QStringLiteral("SELECT NRO_SOLI, ':N' AS LITERAL FROM ZT_CARD WHERE NOM_EMPL = ':N' OR NRO_SOLI = :n"),
      {p("N", 2)});
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][1], db::Variant(QStringLiteral(":N")));
}

// A mismatch fails in both directions: a parameter without a value, and a value without a
// parameter. The second check compares only the start of the message, so more text may follow it.
TEST_P(DatabaseTest, ParameterMismatchesAreClearErrors) {
  EXPECT_EQ(zentio::support::errorMessage<SqlError>(
                [&] { connection_->query(QStringLiteral("SELECT * FROM ZT_CARD WHERE NRO_SOLI = :N")); }),
            QStringLiteral("No value for parameter :N"));
  zentio::support::errorMessage<SqlError>(
      [&] { connection_->query(QStringLiteral("SELECT * FROM ZT_CARD"), {p("EXTRA", 1)}); },
      [&](const SqlError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Unknown parameter EXTRA"))) << e.message().toStdString();
      });
}

// The text "5" becomes the integer 5 and finds card 5. "five" has no integer form, so the call
// ends in SqlError instead of an empty result.
TEST_P(DatabaseTest, DeclaredParameterTypeConverts) {
  insertCard(5, QStringLiteral("Luz"));
  const QueryResult r = connection_->query(QStringLiteral("SELECT NOM_EMPL FROM ZT_CARD WHERE NRO_SOLI = :N"),
                                           {p("N", QStringLiteral("5"), db::FieldType::Integer)});
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_THROW(connection_->query(QStringLiteral("SELECT 1 FROM ZT_CARD WHERE NRO_SOLI = :N"),
                                  {p("N", QStringLiteral("five"), db::FieldType::Integer)}),
               SqlError);
}

TEST_P(DatabaseTest, ConstraintViolationCarriesTheDatabaseMessage) {
  insertCard(1, QStringLiteral("Ana"));
  zentio::support::errorMessage<SqlError>(
      [&] { insertCard(1, QStringLiteral("Otra")); },
      [&](const SqlError& e) {
        // SQLite reports a "UNIQUE constraint failed" and PostgreSQL a "duplicate key value", so
        // either word will do once the message is in lower case.
        const QString m = e.message().toLower();
        EXPECT_TRUE(m.contains(QStringLiteral("unique")) || m.contains(QStringLiteral("duplicate"))) << m.toStdString();
        EXPECT_TRUE(e.statement().contains(QStringLiteral("INSERT INTO ZT_CARD")));
      });
}

TEST_P(DatabaseTest, TransactionRollsBackUnlessCommitted) {
  {
    // The inner block ends without commit(), and the destructor undoes the insert. The block is
    // needed: the query after it must run once the transaction is over.
    Transaction t(*connection_);
    insertCard(1, QStringLiteral("Ana"));
  }
  EXPECT_TRUE(connection_->query(QStringLiteral("SELECT * FROM ZT_CARD")).rows.empty());
  {
    Transaction t(*connection_);
    insertCard(2, QStringLiteral("Bea"));
    t.commit();
  }
  EXPECT_EQ(connection_->query(QStringLiteral("SELECT * FROM ZT_CARD")).rows.size(), 1u);
}

TEST_P(DatabaseTest, ReadOnlyRefusesWrites) {
  connection_->setReadOnly(true);
  EXPECT_THROW(insertCard(1, QStringLiteral("Ana")), SqlError);
  EXPECT_NO_THROW(connection_->query(QStringLiteral("SELECT * FROM ZT_CARD")));
  connection_->setReadOnly(false);
  // The refused insert left no row behind, so the same key is still free when writing is allowed
  // again.
  EXPECT_NO_THROW(insertCard(1, QStringLiteral("Ana")));
}

// The table name is given in lower case on purpose. Columns come back in the order of the PRIMARY
// KEY clause, and an unknown table gives an empty list, not an error.
TEST_P(DatabaseTest, PrimaryKeyInKeyOrder) {
  EXPECT_EQ(connection_->primaryKey(QStringLiteral("zt_card")), (QStringList{"COD_EMPR", "NRO_SOLI"}));
  EXPECT_TRUE(connection_->primaryKey(QStringLiteral("NO_SUCH_TABLE")).isEmpty());
}

TEST_P(DatabaseTest, PooledConnectionsServeThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  threads.reserve(8);
  for (int t = 0; t < 8; ++t) {
    // The thread number is captured by value because the loop changes it while threads run. Each
    // thread takes its own connection and writes keys from t * 100, so thread 3 uses 300 to 309
    // and none collide.
    threads.emplace_back([&, t] {
      try {
        auto c = database_->acquire();
        for (int i = 0; i < 10; ++i) {
          Transaction tx(*c);
          c->execute(QStringLiteral("INSERT INTO ZT_CARD (COD_EMPR, NRO_SOLI, NOM_EMPL) VALUES (2, :N, 'x')"),
                     {p("N", t * 100 + i)});
          tx.commit();
        }
      } catch (const std::exception&) {
        // An exception that left the thread function would end the whole program through
        // std::terminate, so it is counted here and judged after the joins.
        ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(connection_->query(QStringLiteral("SELECT * FROM ZT_CARD")).rows.size(), 80u);
}

INSTANTIATE_TEST_SUITE_P(Engines, DatabaseTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return testing::engineName(testInfo.param); });

// PostgreSQL only: its "::" casts and its own type checking of parameters.
class PostgresOnlyTest : public DatabaseTest {};

// The double colon of a cast must not be read as the start of a parameter, while :N directly
// before a cast still must: 41 is bound, cast to int and raised to 42.
TEST_P(PostgresOnlyTest, CastsAndTypedParameters) {
  insertCard(3, QStringLiteral("Ana"));
  const QueryResult r = connection_->query(
      QStringLiteral("SELECT NRO_SOLI::text AS T, :N::int + 1 AS NEXT FROM ZT_CARD WHERE COD_EMPR = :E"),
      {p("N", 41), p("E", std::int16_t{1})});
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0][0], db::Variant(QStringLiteral("3")));
  EXPECT_EQ(r.rows[0][1].toInt(), 42);
  // A value of the wrong type for its column is the database's error.
  EXPECT_THROW(connection_->execute(QStringLiteral("UPDATE ZT_CARD SET NRO_SOLI = :N"), {p("N", true)}), SqlError);
  EXPECT_THROW(connection_->execute(QStringLiteral("UPDATE ZT_CARD SET NRO_SOLI = :N"), {p("N", QStringLiteral("x"))}),
               SqlError);
}

// A derived fixture does not inherit the tests written for DatabaseTest, so this runs only the
// tests of PostgresOnlyTest.
INSTANTIATE_TEST_SUITE_P(Engines, PostgresOnlyTest, ::testing::Values(TestEngine::Postgres),
                         [](const auto& testInfo) { return testing::engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server
