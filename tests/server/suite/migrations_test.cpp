/*
 * Checks the schema that the migrations build, on both engines: its version records, tables, keys,
 * numbering and type rules. The table definitions in code are compared with what the database
 * reports. Rows are then inserted to see which ones the database itself numbers, accepts or
 * refuses. The last case runs statements that compare numbers as text, which the connection has to
 * make work on either engine.
 */
#include "suite_fixture.h"

#include "schema/migrations.h"
#include "schema/table_def.h"

namespace zentio::server::testing {
namespace {

using db::Variant;

class MigrationsTest : public SuiteTest {
 protected:
  // Inserts a request with just the key columns and the card number. The card is bound as a small
  // integer even when it is null, so the parameter keeps a definite type. A sequence of 0 asks the
  // database to assign the number.
  void insertRequest(int company, double employee, int sequence, const Variant& card) {
    connection().execute(QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, TIP_REGI, COD_EMPL, RMT_SOLI, NRO_CARN) "
                                        "VALUES (:E, 'E', :C, :R, :N)"),
                         {{QStringLiteral("E"), Variant(static_cast<std::int16_t>(company)), db::FieldType::SmallInt},
                          {QStringLiteral("C"), Variant(employee), db::FieldType::Float},
                          {QStringLiteral("R"), Variant(static_cast<std::int32_t>(sequence)), db::FieldType::Integer},
                          {QStringLiteral("N"), card, db::FieldType::SmallInt}});
  }
};

TEST_P(MigrationsTest, RunningAgainChangesNothing) {
  migrate(connection(), engine());
  migrate(connection(), engine());
  EXPECT_EQ(count(QStringLiteral("SELECT MAX(NUM_VERS) FROM ZN_VERSI")), schemaVersion());
  // The maximum alone would not show a version recorded twice. With three versions, a repeated
  // entry would leave the maximum at 3 but raise the count to 4.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZN_VERSI")), schemaVersion());
}

TEST_P(MigrationsTest, EveryTableExistsWithItsPrimaryKey) {
  std::vector<schema::TableDef> tables = schema::suiteTables();
  for (const auto& table : schema::serverTables()) tables.push_back(table);
  for (const auto& table : tables) {
    SCOPED_TRACE(table.name.toStdString());
    // The condition is never true, so the query returns the column list without reading rows.
    const QueryResult result = connection().query(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table.name));
    // The sizes must agree before the loop, which indexes both lists with the same i. The loop
    // then also pins the column order.
    ASSERT_EQ(result.columns.size(), table.columns.size());
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      EXPECT_EQ(result.columns[i].name, table.columns[i].name);
    }
    EXPECT_EQ(connection().primaryKey(table.name), table.primaryKey);
  }
  const QueryResult sessions = connection().query(QStringLiteral("SELECT * FROM ZN_SESION WHERE 1 = 0"));
  ASSERT_EQ(sessions.columns.size(), 12u);
  EXPECT_EQ(sessions.columns.front().name, QStringLiteral("TOK_SESI"));
}

TEST_P(MigrationsTest, LogRowsAreFilledByPositionInTheDocumentedOrder) {
  const QueryResult result = connection().query(QStringLiteral("SELECT * FROM GN_LOGBO WHERE 1 = 0"));
  // An insert without a column list fills columns from the left, so moving one of these five would
  // put values in the wrong place without an error.
  const QStringList expected = {"LOG_TIPO", "LOG_USUA", "LOG_FECH", "LOG_TABL", "LOG_REGI"};
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(result.columns.at(static_cast<std::size_t>(i)).name, expected[i]);
  EXPECT_EQ(result.columns.size(), 8u);
}

TEST_P(MigrationsTest, CardNumberIsUniquePerCompanyOnceSet) {
  insertRequest(1, 100, 1, Variant::null());
  insertRequest(1, 101, 2, Variant::null());  // many requests without a number
  insertRequest(1, 102, 3, Variant(static_cast<std::int16_t>(7)));
  insertRequest(2, 103, 4, Variant(static_cast<std::int16_t>(7)));  // same number, other company
  // Employee 104 and sequence 5 are new, so the card number 7, already used in company 1, is what
  // collides.
  EXPECT_THROW(insertRequest(1, 104, 5, Variant(static_cast<std::int16_t>(7))), SqlError);
  // Four rows are the two without a number and the two with 7 in different companies; the refused
  // insert left nothing.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL")), 4);
}

TEST_P(MigrationsTest, RequestsCreatedWithSequenceZeroGetTheCompanysNext) {
  insertRequest(1, 500, 0, Variant::null());
  insertRequest(1, 500, 0, Variant::null());  // the same person again
  insertRequest(2, 500, 0, Variant::null());
  const QueryResult rows =
      connection().query(QStringLiteral("SELECT COD_EMPR, RMT_SOLI FROM NM_VOREL ORDER BY COD_EMPR, RMT_SOLI"));
  ASSERT_EQ(rows.rows.size(), 3u);
  // Numbers run per company and not per person: employee 500 gets 1 and 2 in company 1, then
  // starts again at 1 in company 2.
  EXPECT_EQ(rows.rows[0][1].toInt(), 1);
  EXPECT_EQ(rows.rows[1][1].toInt(), 2);
  EXPECT_EQ(rows.rows[2][1].toInt(), 1);
}

// A value of the wrong type is refused by both engines, not stored as text.
TEST_P(MigrationsTest, WrongTypesAndOverlongTextsAreRefused) {
  struct Case {
    const char* what;
    const char* sql;
  };
  // Each statement has one fault. 40000 is above 32767, the largest small integer. SQLite on its
  // own would keep 'X' in an integer column and ignore a declared text length, so the schema has
  // to enforce these rules there.
  const Case cases[] = {
      {"text in a small integer",
       "INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES ('X', 'A', 'B', 1)"},
      {"small integer out of range",
       "INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (40000, 'A', 'B', 1)"},
      {"text in a number", "INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (1, 'A', 'B', 'NIT')"},
      {"text longer than the column",
       "INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (1, 'ABCDEFGHIJK', 'B', 1)"},
      {"missing required value", "INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NIT_EMPR) VALUES (1, 'A', 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(connection().execute(QString::fromLatin1(c.sql)), SqlError);
  }
  // A statement that threw but still left its row behind would show up here.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_EMPRE")), 0);
}

// The suite compares UPPER(COD_EMPR) with a small-integer parameter and writes LIKE on number columns.
TEST_P(MigrationsTest, SuiteStatementsOverNumbersRunOnBothEngines) {
  connection().execute(QStringLiteral(
      "INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR, COD_LANG) VALUES (3, 'Z', 'ZENTIO', 900, 2)"));
  // PostgreSQL has no UPPER for a small integer and does not compare text with a number, so this
  // statement cannot run there exactly as written. The line breaks inside the text must be
  // accepted too.
  const QueryResult language = connection().query(
      QStringLiteral("SELECT COD_LANG\r\nFROM GN_EMPRE\r\nWHERE UPPER(COD_EMPR) = :PSM_COD_EMPR"),
      {{QStringLiteral("PSM_COD_EMPR"), Variant(static_cast<std::int16_t>(3)), db::FieldType::SmallInt}});
  ASSERT_EQ(language.rows.size(), 1u);
  EXPECT_EQ(language.rows[0][0].toInt(), 2);
  // Without a wildcard, LIKE has to match the whole number written as text, here 900.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_EMPRE WHERE (NIT_EMPR like '900')")), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM GN_EMPRE WHERE (UPPER(NOM_EMPR) like UPPER('zen%'))")), 1);
}

ZENTIO_BOTH_ENGINES(MigrationsTest);

}  // namespace
}  // namespace zentio::server::testing
