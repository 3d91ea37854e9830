// Dates and times through the real server on both engines: what a client writes is stored in the engine's own
// text form and comes back with the same digits; what the engine holds in its own forms is read as the same
// wall-clock value, whatever the server's time zone.

#include "support/server_fixture.h"

namespace zentio::server::testing {
namespace {

// Sends values for ACT_HORA through a running server, once for each engine, and compares kinds,
// values and text. The first test writes its table of cases with the client's apply, then reads
// them with the client's open and over the fixture's direct connection. The second starts from SQL
// expressions in the engine's own forms and checks how both paths read them. Both give case i the
// employee number i + 1, and that number ties a row back to its case. The first test also compares
// the row count with the number of cases, so NM_VOREL must hold no other rows when it runs.
const QString kTemporal = QStringLiteral("DtsPTemporal");

// Names no zone, so Qt takes the value as local time; the tests compare digits, not instants. The
// defaults make a bare date midnight.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

FieldValue f(const char* name, db::Variant value) {
  return {QString::fromUtf8(name), std::move(value)};
}

// The empty second member is where a Modify record carries the row's original values; an insert
// has none. Only the employee number and the stamp vary, so the employee number alone must keep
// the rows apart.
DeltaRecord insertStamped(int employee, const db::Variant& stamp) {
  return {UpdateKind::Insert,
          {},
          {f("COD_EMPR", std::int16_t{1}), f("COD_EMPL", employee), f("RMT_SOLI", 1),
           f("TIP_REGI", QStringLiteral("E")), f("ACT_HORA", stamp)}};
}

using DateTimeWireTest = ServerFixture;

TEST_P(DateTimeWireTest, WrittenDatesAreStoredAsTextAndReadBackWithTheirDigits) {
  struct Case {
    const char* label;
    db::Variant value;
    const char* stored;  // the engine's own text of the value
  };
  // One text per case has to fit both engines: three decimals when there are milliseconds, none at
  // a whole second. A case with 120 milliseconds would not fit as it is, because PostgreSQL drops
  // trailing zeros and gives .12.
  const std::vector<Case> cases = {
      {"milliseconds on a leap day", at(2024, 2, 29, 13, 45, 7, 123), "2024-02-29 13:45:07.123"},
      {"last millisecond before 1970", at(1969, 12, 31, 23, 59, 59, 999), "1969-12-31 23:59:59.999"},
      {"midnight", at(2000, 1, 1), "2000-01-01 00:00:00"},
      {"long before 1970", at(1900, 2, 28, 6, 30, 0, 1), "1900-02-28 06:30:00.001"},
      {"first day", at(1, 1, 1, 12), "0001-01-01 12:00:00"},
      {"last millisecond", at(9999, 12, 31, 23, 59, 59, 999), "9999-12-31 23:59:59.999"},
      {"the day times of day are counted from", at(1899, 12, 30, 8, 15), "1899-12-30 08:15:00"},
      {"null", db::Variant::null(), nullptr},
  };
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  std::vector<DeltaRecord> records;
  for (size_t i = 0; i < cases.size(); ++i) records.push_back(insertStamped(static_cast<int>(i) + 1, cases[i].value));
  ASSERT_TRUE(client->apply(kTemporal, QStringLiteral("SELECT * FROM NM_VOREL"), records).empty());

  // The order by COD_EMPL makes row i the row of case i. The cast brings the engine's own text
  // beside the value, so a wrong digit can be laid to the writing or to the reading.
  const QString statement =
      QStringLiteral("SELECT COD_EMPL, ACT_HORA, CAST(ACT_HORA AS TEXT) AS TEXTO FROM NM_VOREL ORDER BY COD_EMPL");
  const QueryResult got = client->open(kTemporal, statement);
  // The local variable hides the fixture's method of the same name from its own initializer on,
  // hence the explicit this.
  const QueryResult direct = this->direct()->query(statement);
  // Fatal checks, because the loop below indexes both results by case number.
  ASSERT_EQ(got.rows.size(), cases.size());
  ASSERT_EQ(direct.rows.size(), cases.size());
  EXPECT_EQ(got.columns[1].type, db::FieldType::DateTime);
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    const db::Variant& value = got.rows[i][1];
    // The kind is checked by itself so that the result does not rest on how == treats two
    // different kinds, such as a text and a date with the same digits.
    EXPECT_EQ(value.kind(), cases[i].value.kind());
    EXPECT_EQ(value, cases[i].value);
    EXPECT_EQ(direct.rows[i][1], cases[i].value);
    // A null pointer marks the null case, which has no text or digits to compare; its cast must
    // come back null too.
    if (cases[i].stored) {
      EXPECT_EQ(got.rows[i][2].toString(), QString::fromLatin1(cases[i].stored));
      // The reply carries the digits themselves: no zone shifts them, and no day is lost or gained.
      EXPECT_EQ(value.toDateTime().date(), cases[i].value.toDateTime().date());
      EXPECT_EQ(value.toDateTime().time(), cases[i].value.toDateTime().time());
    } else {
      EXPECT_TRUE(got.rows[i][2].isNull());
    }
  }
}

// The text forms each engine gives for its own date, time and time-stamp values, as a client reads them.
TEST_P(DateTimeWireTest, TheEnginesOwnFormsAreReadAsWallClockValues) {
  // The expression is pasted into SQL as it stands, so text literals carry their own quotes.
  struct Case {
    const char* label;
    const char* expression;  // a value of the engine as it gives it
    db::Variant expected;
  };
  std::vector<Case> cases;
  if (GetParam() == TestEngine::Sqlite) {
    // SQLite keeps whatever text was stored in a TIMESTAMP column.
    cases = {
        {"space form", "'2024-02-29 13:45:07.123'", at(2024, 2, 29, 13, 45, 7, 123)},
        {"ISO form", "'2024-02-29T13:45:07'", at(2024, 2, 29, 13, 45, 7)},
        {"minutes only", "'2024-02-29 13:45'", at(2024, 2, 29, 13, 45)},
        {"microseconds round to milliseconds", "'2024-02-29 13:45:07.1235'", at(2024, 2, 29, 13, 45, 7, 124)},
        {"rounding reaches the next day", "'2023-12-31 23:59:59.9996'", at(2024, 1, 1)},
        {"date only", "'1960-02-29'", at(1960, 2, 29)},
        {"time only", "'07:30:15.250'", at(1899, 12, 30, 7, 30, 15, 250)},
        {"time with one decimal", "'07:30:15.5'", at(1899, 12, 30, 7, 30, 15, 500)},
        {"end of day", "'2024-02-28 24:00:00'", at(2024, 2, 29)},
        {"a zone offset is dropped", "'2024-02-29 13:45:07+05:30'", at(2024, 2, 29, 13, 45, 7)},
        {"surrounding spaces", "'  2024-02-29 13:45:07  '", at(2024, 2, 29, 13, 45, 7)},
        {"no such day stays text", "'2023-02-29 10:00:00'", QStringLiteral("2023-02-29 10:00:00")},
        {"not a date stays text", "'mañana'", QStringLiteral("mañana")},
        {"null", "NULL", db::Variant::null()},
    };
  } else {
    // Decimals beyond milliseconds are rounded: .123456 gives 123, and .99951 carries into the
    // next second, 13:45:08. A time alone falls on 1899-12-30, and 24:00:00 as a TIME stays on
    // that day at midnight, unlike the SQLite date with 24:00:00, which moves to the next day.
    cases = {
        {"time stamp with microseconds", "CAST('2024-02-29 13:45:07.123456' AS TIMESTAMP)",
         at(2024, 2, 29, 13, 45, 7, 123)},
        {"rounding up", "CAST('2024-02-29 13:45:07.99951' AS TIMESTAMP)", at(2024, 2, 29, 13, 45, 8)},
        {"one decimal", "CAST('1969-07-20 20:17:40.5' AS TIMESTAMP)", at(1969, 7, 20, 20, 17, 40, 500)},
        {"before 1970 at midnight", "CAST('1901-01-01 00:00:00' AS TIMESTAMP)", at(1901, 1, 1)},
        // Shown in the session's zone with its offset: the digits are the wall clock of that zone.
        {"time stamp with zone", "CAST('2024-02-29 13:45:07.25' AS TIMESTAMP) AT TIME ZONE current_setting('TimeZone')",
         at(2024, 2, 29, 13, 45, 7, 250)},
        {"date", "CAST('2024-02-29' AS DATE)", at(2024, 2, 29)},
        {"time", "CAST('07:30:15' AS TIME)", at(1899, 12, 30, 7, 30, 15)},
        {"time with decimals", "CAST('07:30:15.2' AS TIME)", at(1899, 12, 30, 7, 30, 15, 200)},
        {"end of day", "CAST('24:00:00' AS TIME)", at(1899, 12, 30)},
        {"null", "CAST(NULL AS TIMESTAMP)", db::Variant::null()},
    };
  }
  auto client = loggedInClient(QStringLiteral("ANA"), QStringLiteral("C"), QStringLiteral("all"));
  auto c = direct();
  for (size_t i = 0; i < cases.size(); ++i) {
    // SQLite's forms must be stored in the column to be tested.
    if (GetParam() == TestEngine::Sqlite) {
      c->execute(QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, ACT_HORA) "
                                "VALUES (1, %1, 1, 'E', %2)")
                     .arg(i + 1)
                     .arg(QString::fromUtf8(cases[i].expression)));
    } else {
      // Here the row only gives the later SELECT something to return once; ACT_HORA is left out
      // because the expression is evaluated in the SELECT itself.
      c->execute(QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI) VALUES (1, %1, 1, 'E')")
                     .arg(i + 1));
    }
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].label);
    // The expression goes in first and the number second, so an expression must not contain a
    // marker such as %1: the second arg would replace it.
    const QString statement = GetParam() == TestEngine::Sqlite
                                  ? QStringLiteral("SELECT ACT_HORA FROM NM_VOREL WHERE COD_EMPL = %1").arg(i + 1)
                                  : QStringLiteral("SELECT %1 AS VALOR FROM NM_VOREL WHERE COD_EMPL = %2")
                                        .arg(QString::fromUtf8(cases[i].expression))
                                        .arg(i + 1);
    const QueryResult got = client->open(kTemporal, statement);
    ASSERT_EQ(got.rows.size(), 1u);
    EXPECT_EQ(got.rows[0][0].kind(), cases[i].expected.kind());
    EXPECT_EQ(got.rows[0][0], cases[i].expected);
    // The direct connection must read the same value, so a difference seen only by the client
    // points to the wire.
    EXPECT_EQ(c->query(statement).rows[0][0], cases[i].expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, DateTimeWireTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
