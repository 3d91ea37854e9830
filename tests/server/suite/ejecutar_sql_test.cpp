/*
 * Sends group changes through the server's EjecutarSQL and ContarSQL methods as a logged-in demo
 * user, then reads NM_VOREL directly to see what really happened. The rights of the user and the
 * company chosen at login decide whether a statement runs, so each test logs in first and replaces
 * the session before it changes user. A refusal comes back as status 0 with a message, not as an
 * exception. The last test needs no database: it compares the rewritten text of a statement for
 * each engine.
 */
#include "suite_fixture.h"

#include "auth/users.h"
#include "methods/group_statement.h"

namespace zentio::server::testing {
namespace {

using db::Variant;

class EjecutarSqlTest : public SuiteTest {
 protected:
  // loadDemo throws on a database that already holds the demo, so each test has to start from an
  // empty one.
  void SetUp() override {
    SuiteTest::SetUp();
    if (IsSkipped()) return;
    loadDemo();
  }

  struct Result {
    int status;
    QString message;
  };

  // The statement travels as the first element of the argument array, followed by its parameter
  // values in the order the statement names them. The other two arguments are filled by the call,
  // and the message is read from the last.
  Result run(const QString& statement, std::vector<Variant> values = {}) {
    values.insert(values.begin(), Variant(statement));
    std::vector<Variant> args = {Variant::arrayOf(values), Variant(), Variant(QString())};
    const Variant status = call(QStringLiteral("EjecutarSQL"), args);
    return {status.toInt(), args[2].toString()};
  }

  // The condition is pasted into the SQL as it stands, so it must be a literal written in the
  // test.
  std::int64_t requests(const char* condition) {
    return count(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE ") + QString::fromLatin1(condition));
  }

  // Aims at the first employee request of company 2 by RMT_SOLI. The choice does not look at
  // NRO_CARN, so a second call names the same record even after it has been numbered.
  QString numberingStatement(int number) {
    const QueryResult row = connection().query(QStringLiteral(
        "SELECT COD_EMPL, RMT_SOLI FROM NM_VOREL WHERE COD_EMPR = 2 AND TIP_REGI = 'E' ORDER BY RMT_SOLI"));
    return QStringLiteral(
               "UPDATE NM_VOREL SET NRO_CARN = %1 WHERE COD_EMPR = 2 AND COD_EMPL = %2 AND RMT_SOLI = %3 "
               "AND NRO_CARN IS NULL")
        .arg(number)
        .arg(static_cast<qlonglong>(row.rows.at(0).at(0).toDouble()))
        .arg(row.rows.at(0).at(1).toInt());
  }
};

// The group delete of a one-table selection, as the master form builds it.
const char* const kGroupDelete = "DELETE\r\nNM_VOREL WHERE COD_EMPR = 1 AND TIP_REGI = 'X'";

TEST_P(EjecutarSqlTest, GroupDeleteNeedsTheGroupDeleteRight) {
  login(QStringLiteral("CNOMINA"), demoPassword());
  const Result refused = run(QString::fromLatin1(kGroupDelete));
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.message, "Usuario No Tiene Permiso De Borrado");
  // The row is counted as well as the status, to show that the refusal came before the delete.
  EXPECT_EQ(requests("COD_EMPR = 1 AND TIP_REGI = 'X'"), 1);

  // A fresh Session drops everything held for the first user, so the second login starts with
  // nothing left over.
  session() = Session{};
  login(QStringLiteral("DNOMINA"), demoPassword());
  const Result done = run(QString::fromLatin1(kGroupDelete));
  EXPECT_EQ(done.status, 1) << done.message.toStdString();
  EXPECT_EQ(requests("COD_EMPR = 1 AND TIP_REGI = 'X'"), 0);
  // Company 1 starts with four requests and one has TIP_REGI 'X', so three must survive the
  // delete.
  EXPECT_EQ(requests("COD_EMPR = 1"), 3);
}

TEST_P(EjecutarSqlTest, GroupUpdateOfAJoinRunsWithServerAuditValues) {
  login(QStringLiteral("DNOMINA"), demoPassword());
  const QString statement = QStringLiteral(
      "UPDATE NM_VOREL MNTB\r\nSET MNTB.OBS_ERVA = 'Revisado', \r\nMNTB.ACT_USUA = :PST_COD_USUA,\r\n"
      "MNTB.ACT_HORA = :PDT_ACT_HORA,\r\nMNTB.ACT_ESTA = :PST_ACT_ESTA\r\n"
      "WHERE EXISTS(SELECT V.COD_EMPR,V.RMT_SOLI\r\n             FROM NM_VOREL V, BI_EMPLE E\r\n"
      "             WHERE V.COD_EMPR = E.COD_EMPR AND V.COD_EMPL = E.COD_EMPL AND V.COD_EMPR = :P_COD_EMPR\r\n\r\n"
      "AND MNTB.COD_EMPR = V.COD_EMPR\r\n\r\nAND MNTB.RMT_SOLI = V.RMT_SOLI)");
  // The values follow the placeholders: user, time, state, company. The first three are
  // deliberately not what the rows should end up with.
  const Result done = run(statement, {Variant(QStringLiteral("someone-else")), Variant(QDateTime()),
                                      Variant(QStringLiteral("A")), Variant(static_cast<std::int16_t>(1))});
  EXPECT_EQ(done.status, 1) << done.message.toStdString();
  // Three of the company's four requests change, because the join inside EXISTS leaves out the one
  // without a matching employee.
  EXPECT_EQ(requests("OBS_ERVA = 'Revisado'"), 3);
  // The stored user is the one logged in, not "someone-else", and the state is 'M' although 'A'
  // was sent: the server's values replace the client's.
  EXPECT_EQ(requests("OBS_ERVA = 'Revisado' AND ACT_USUA = 'DNOMINA' AND ACT_ESTA = 'M'"), 3);
}

TEST_P(EjecutarSqlTest, ContarSqlCountsTheRowsAndChangesNothing) {
  const auto countOf = [this](const QString& statement, std::vector<Variant> values = {}) {
    values.insert(values.begin(), Variant(statement));
    std::vector<Variant> args = {Variant::arrayOf(values), Variant(), Variant(QString())};
    const Variant status = call(QStringLiteral("ContarSQL"), args);
    // The count arrives in the second argument. An empty one is turned into -1 so that it cannot
    // be taken for a count of zero rows.
    return std::make_tuple(status.toInt(), args[1].isEmptyOrNull() ? -1 : args[1].toInt(), args[2].toString());
  };
  login(QStringLiteral("DNOMINA"), demoPassword());
  const auto [deleteStatus, deleteRows, deleteMessage] = countOf(QString::fromLatin1(kGroupDelete));
  EXPECT_EQ(deleteStatus, 1) << deleteMessage.toStdString();
  EXPECT_EQ(deleteRows, 1);
  EXPECT_EQ(requests("COD_EMPR = 1 AND TIP_REGI = 'X'"), 1);
  const auto [updateStatus, updateRows, updateMessage] =
      countOf(QStringLiteral("UPDATE NM_VOREL\r\nSET OBS_ERVA = 'Contado', \r\nACT_USUA = :PST_COD_USUA\r\n"
                             "WHERE COD_EMPR = :P_COD_EMPR"),
              {Variant(QStringLiteral("DNOMINA")), Variant(static_cast<std::int16_t>(1))});
  EXPECT_EQ(updateStatus, 1) << updateMessage.toStdString();
  // All four requests of company 1 match here, since this statement has no join to leave one out.
  EXPECT_EQ(updateRows, 4);
  EXPECT_EQ(requests("OBS_ERVA = 'Contado'"), 0);

  // The count answers what the run would: a user without the right learns it before being asked.
  session() = Session{};
  login(QStringLiteral("CNOMINA"), demoPassword());
  const auto [refusedStatus, refusedRows, refusedMessage] = countOf(QString::fromLatin1(kGroupDelete));
  EXPECT_EQ(refusedStatus, 0);
  EXPECT_EQ(refusedMessage, "Usuario No Tiene Permiso De Borrado");
}

TEST_P(EjecutarSqlTest, CardNumberingNeedsThePrintRight) {
  addUser(connection(), QStringLiteral("SINIMPR"), QStringLiteral("Sin impresión"), QStringLiteral("C"),
          demoPassword());
  // The rights are granted for company 2, the one used at login and named in the statement, so the
  // refusal can only concern the missing print right.
  grantRights(connection(), QStringLiteral("SINIMPR"), QStringLiteral("ZNmVorel"), 2, QStringLiteral("SSSSN"));
  login(QStringLiteral("SINIMPR"), demoPassword(), 2);
  const Result refused = run(numberingStatement(500));
  EXPECT_EQ(refused.status, 0);
  EXPECT_EQ(refused.message, "Usuario No Tiene Permiso De Impresión");
  EXPECT_EQ(requests("NRO_CARN = 500"), 0);

  session() = Session{};
  login(QStringLiteral("AUDITOR"), demoPassword(), 2);  // consult and print only
  const Result numbered = run(numberingStatement(500));
  EXPECT_EQ(numbered.status, 1) << numbered.message.toStdString();
  EXPECT_EQ(requests("COD_EMPR = 2 AND NRO_CARN = 500"), 1);
  // A second print keeps the first number: the statement only fills numbers that are null.
  const QString again = numberingStatement(501);
  // Status 1 means the statement was accepted and run, not that a row changed: NRO_CARN is already
  // 500, so the IS NULL condition matches nothing.
  EXPECT_EQ(run(again).status, 1);
  EXPECT_EQ(requests("COD_EMPR = 2 AND NRO_CARN = 501"), 0);
}

// The user is logged in to company 1 while the statement names company 2. The wording of the
// message is left open; it only must not be empty.
TEST_P(EjecutarSqlTest, NumberingOfAnotherCompanyIsRefused) {
  login(QStringLiteral("DNOMINA"), demoPassword(), 1);
  const Result refused = run(numberingStatement(9));
  EXPECT_EQ(refused.status, 0);
  EXPECT_FALSE(refused.message.isEmpty());
}

TEST_P(EjecutarSqlTest, StatementsOtherThanOneGroupChangeAreRefused) {
  login(QStringLiteral("DNOMINA"), demoPassword());
  // The list covers other kinds of statement, two statements in one text, tables outside the group
  // changes, and a card number that is not numeric.
  const char* const refusedStatements[] = {
      "DROP TABLE NM_VOREL",
      "SELECT * FROM NM_VOREL",
      "INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('CNOMINA', 3)",
      "DELETE FROM NM_VOREL WHERE COD_EMPR = 1; DELETE FROM BI_EMPLE",
      "UPDATE ZN_PERMI SET PER_MISO = 'SSSSSSSSS'",
      "DELETE FROM ZN_CLAVE",
      "UPDATE NM_VOREL SET NRO_CARN = 'X' WHERE COD_EMPR = 1",
  };
  for (const char* statement : refusedStatements) {
    SCOPED_TRACE(statement);
    const Result result = run(QString::fromLatin1(statement));
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.message.isEmpty());
  }
  // Checked after the whole list, so a statement that was refused in its answer but still took
  // effect would show here.
  EXPECT_EQ(requests("COD_EMPR = 1"), 4);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZN_CLAVE")), 3);
}

ZENTIO_BOTH_ENGINES(EjecutarSqlTest);

TEST(GroupStatementText, BecomesWhatEachEngineAccepts) {
  struct Case {
    const char* in;
    const char* sqlite;
    const char* postgres;
  };
  // A missing FROM is added. SQLite accepts an alias in UPDATE and DELETE only after AS, and
  // neither engine takes an alias before a column assigned in SET, so MNTB.OBS_ERVA becomes
  // OBS_ERVA there but MNTB.COD_EMPR stays in WHERE. Quoted text such as 'MNTB.X' or 'DELETE X'
  // must come through untouched, and so must the line breaks.
  const Case cases[] = {
      {"DELETE\r\nNM_VOREL WHERE COD_EMPR = 1", "DELETE\r\nFROM NM_VOREL WHERE COD_EMPR = 1",
       "DELETE\r\nFROM NM_VOREL WHERE COD_EMPR = 1"},
      {"DELETE\r\nFROM NM_VOREL MNTB\r\nWHERE EXISTS(SELECT 1)",
       "DELETE\r\nFROM NM_VOREL AS MNTB\r\nWHERE EXISTS(SELECT 1)",
       "DELETE\r\nFROM NM_VOREL MNTB\r\nWHERE EXISTS(SELECT 1)"},
      {"UPDATE NM_VOREL MNTB\r\nSET MNTB.OBS_ERVA = 'MNTB.X', \r\nMNTB.ACT_ESTA = :E\r\nWHERE MNTB.COD_EMPR = 1",
       "UPDATE NM_VOREL AS MNTB\r\nSET OBS_ERVA = 'MNTB.X', \r\nACT_ESTA = :E\r\nWHERE MNTB.COD_EMPR = 1",
       "UPDATE NM_VOREL MNTB\r\nSET OBS_ERVA = 'MNTB.X', \r\nACT_ESTA = :E\r\nWHERE MNTB.COD_EMPR = 1"},
      {"UPDATE NM_VOREL\r\nSET OBS_ERVA = 'DELETE X'", "UPDATE NM_VOREL\r\nSET OBS_ERVA = 'DELETE X'",
       "UPDATE NM_VOREL\r\nSET OBS_ERVA = 'DELETE X'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(methods::normaliseGroupStatement(QString::fromLatin1(c.in), EngineKind::Sqlite), c.sqlite) << c.in;
    EXPECT_EQ(methods::normaliseGroupStatement(QString::fromLatin1(c.in), EngineKind::Postgres), c.postgres) << c.in;
  }
}

}  // namespace
}  // namespace zentio::server::testing
