// The group statements as text, compared byte for byte: the group DELETE of a one-table
// selection and of a join, and the table the operations log records.

#include "framework/group_statements.h"

#include "support/error_message.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// Checks the SQL that the group statement functions build from a program's SELECT, as plain text
// with no database. The expected texts show two shapes: a one-table selection loses its alias and
// keeps its condition, while a join reaches the main table under the alias MNTB through an EXISTS
// over the original query, matched by key columns. The engine name decides where MNTB is declared.
// Blanks and line ends count, since the results are compared as whole strings. The last test reads
// the table part back out of such statements.
TEST(GroupDeleteStatement, OneTableDropsTheAliasOfItsCondition) {
  struct Case {
    const char* name;
    const char* statement;
    const char* secondLine;
  };
  // In the first row the alias A goes from the table and from both columns, so "NM_VOREL A WHERE
  // A.COD_EMPR = 1" becomes "NM_VOREL WHERE COD_EMPR = 1". The keyword keeps the case it was
  // written in, as the second row's "where" shows, and the ordering is cut because a DELETE cannot
  // take it.
  const Case cases[] = {
      {"alias", "SELECT * FROM NM_VOREL A WHERE A.COD_EMPR = 1 AND A.TIP_REGI = 'E'",
       "NM_VOREL WHERE COD_EMPR = 1 AND TIP_REGI = 'E'"},
      {"alias in any case, ordering cut", "select a.* from NM_VOREL A\r\nwhere a.COD_EMPR = 1 order by a.RMT_SOLI",
       "NM_VOREL where COD_EMPR = 1"},
      {"no alias", "SELECT * FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR", "NM_VOREL WHERE COD_EMPR = :P_COD_EMPR"},
      // A value of the condition that looks like a column of the alias is a value, and stays as written.
      {"quoted literal", "SELECT * FROM NM_VOREL NIV WHERE NIV.COD_EMPR = 1 AND NIV.REV_ERSO = 'NIV.1'",
       "NM_VOREL WHERE COD_EMPR = 1 AND REV_ERSO = 'NIV.1'"},
      {"quoted quote", "SELECT * FROM NM_VOREL A WHERE A.APE_EMPL = 'O''A.B' AND A.COD_EMPR = 1",
       "NM_VOREL WHERE APE_EMPL = 'O''A.B' AND COD_EMPR = 1"},
      // A sub-select may name the alias for another table's rows: the condition is kept whole.
      {"sub-select", "SELECT * FROM NM_VOREL A WHERE A.COD_EMPL IN (SELECT COD_EMPL FROM BI_EMPLE)",
       "NM_VOREL WHERE A.COD_EMPL IN (SELECT COD_EMPL FROM BI_EMPLE)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The key list may be empty here, because a one-table statement reuses the condition and needs
    // no match between two rows.
    const QStringList lines =
        groupDeleteLines(QString::fromLatin1(c.statement), QStringLiteral("NM_VOREL"), {}, QStringLiteral("PG"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("DELETE"), QString::fromLatin1(c.secondLine)}));
  }
}

TEST(GroupDeleteStatement, AJoinDeletesThroughTheMainTableByItsKey) {
  const QString statement = QStringLiteral(
      "SELECT V.*, E.NOM_EMPL FROM NM_VOREL V, BI_EMPLE E WHERE V.COD_EMPR = E.COD_EMPR AND V.COD_EMPL = E.COD_EMPL "
      "AND V.COD_EMPR = 1 ORDER BY V.RMT_SOLI");
  // These keys appear twice in the result: as the columns of the inner SELECT and as the
  // equalities that tie MNTB to the alias V.
  const QStringList keys{QStringLiteral("COD_EMPR"), QStringLiteral("RMT_SOLI")};
  // The join's own condition stays whole and the ORDER BY is dropped. The key equalities are added
  // after it, each led by two carriage returns with no line feed, and the closing bracket follows
  // the last one. Without those equalities EXISTS would hold for every row as soon as the query
  // found one.
  const QString body = QStringLiteral(
      "FROM NM_VOREL MNTB\r\n"
      "WHERE EXISTS(SELECT V.COD_EMPR,V.RMT_SOLI\r\n"
      "             FROM NM_VOREL V, BI_EMPLE E\r\n"
      "             WHERE V.COD_EMPR = E.COD_EMPR AND V.COD_EMPL = E.COD_EMPL AND V.COD_EMPR = 1"
      "\r\rAND MNTB.COD_EMPR = V.COD_EMPR\r\rAND MNTB.RMT_SOLI = V.RMT_SOLI)");
  // MSSQL names the alias between DELETE and FROM, while the ORA text below has a bare DELETE; the
  // second line is the same for both.
  EXPECT_EQ(groupDeleteLines(statement, QStringLiteral("NM_VOREL"), keys, QStringLiteral("MSSQL")),
            (QStringList{QStringLiteral("DELETE MNTB"), body}));
  // The table name is given with blanks and in lower case, and the text still comes out as
  // NM_VOREL. statementText joins the two lines with a carriage return and line feed.
  EXPECT_EQ(statementText(groupDeleteLines(statement, QStringLiteral(" nm_vorel "), keys, QStringLiteral("ORA"))),
            QStringLiteral("DELETE\r\n") + body);
  // The main table found in the second element of the list gives the alias too.
  const QStringList second = groupDeleteLines(QStringLiteral("SELECT * FROM BI_EMPLE E, NM_VOREL V WHERE E.X = V.X"),
                                              QStringLiteral("NM_VOREL"), keys, QStringLiteral("PG"));
  EXPECT_TRUE(
      second.at(1).startsWith(QStringLiteral("FROM NM_VOREL MNTB\r\nWHERE EXISTS(SELECT V.COD_EMPR,V.RMT_SOLI")));
}

TEST(GroupDeleteStatement, RefusesWithoutMainTableOrJoinKeys) {
  // A name made of blanks counts as no main table.
  EXPECT_EQ(support::errorMessage<zentio::Exception>([] {
              groupDeleteLines(QStringLiteral("SELECT * FROM NM_VOREL"), QStringLiteral("  "), {},
                               QStringLiteral("PG"));
            }),
            QStringLiteral("No se ha asignado la tabla principal en la consulta del programa."));
  // A join with no key columns has nothing to tie MNTB to the inner query, so it is refused. Just
  // the presence of a message is checked, not its wording.
  EXPECT_FALSE(support::errorMessage<zentio::Exception>([] {
                 groupDeleteLines(QStringLiteral("SELECT * FROM NM_VOREL V, BI_EMPLE E WHERE V.A = E.A"),
                                  QStringLiteral("NM_VOREL"), {}, QStringLiteral("PG"));
               }).isEmpty());
}

TEST(GroupUpdateStatement, OneTableSetsTheValuesThatAreSafeAndStampsTheAudit) {
  // Five of the nine rows give an assignment. The text with "Drop", the number "12 OR 1=1", the
  // row with an empty type and the value made of blanks are left out without an error. " O'NEIL "
  // is trimmed and its quote doubled, giving 'O''NEIL', and the decimal comma turns into a point,
  // so "2,5" is written as 2.5.
  const TArregloCamposList rows = {
      {QStringLiteral("OBS_ERVA"), QStringLiteral("Observaciones"), QStringLiteral("S"), QStringLiteral(" O'NEIL ")},
      {QStringLiteral("NRO_CARN"), QStringLiteral("Carné"), QStringLiteral("N"), QStringLiteral("12")},
      {QStringLiteral("REV_ERSO"), QStringLiteral("Reverso"), QStringLiteral("S"), QStringLiteral("x; Drop table t")},
      {QStringLiteral("COD_ARBO"), QStringLiteral("Árbol"), QStringLiteral("N"), QStringLiteral("12 OR 1=1")},
      // The suite's decimal comma: one, to three places.
      {QStringLiteral("RMT_NIVE"), QStringLiteral("Nivel"), QStringLiteral("N"), QStringLiteral("1,000")},
      {QStringLiteral("FOT_EMPL"), QStringLiteral("Foto"), QString(), QStringLiteral("1")},
      {QStringLiteral("NOM_EMPL"), QStringLiteral("Nombre"), QStringLiteral("S"), QStringLiteral("   ")},
      {QStringLiteral("FEC_SOLI"), QStringLiteral("Fecha"), QStringLiteral("D"), QStringLiteral("2024-05-10")},
      {QStringLiteral("VAL_DECI"), QStringLiteral("Valor"), QStringLiteral("N"), QStringLiteral("2,5")},
  };
  // Starts filled, so that the empty result below proves the function writes the prefix even when
  // there is none.
  QString prefix = QStringLiteral("x");
  // The value lines end in a comma, a blank and the line end, the audit lines in a comma and the
  // line end alone. The audit values stay named parameters, as does the :P_COD_EMPR of the
  // condition, so they must be bound before the statement runs.
  EXPECT_EQ(groupUpdateStatement(QStringLiteral("SELECT * FROM NM_VOREL A WHERE A.COD_EMPR = :P_COD_EMPR AND "
                                                "A.TIP_REGI = 'X' ORDER BY A.RMT_SOLI"),
                                 QStringLiteral("nm_vorel"), rows, {}, QStringLiteral("PG"), &prefix),
            QStringLiteral("UPDATE NM_VOREL\r\n"
                           "SET OBS_ERVA = 'O''NEIL', \r\n"
                           "NRO_CARN = 12, \r\n"
                           "RMT_NIVE = 1.000, \r\n"
                           "FEC_SOLI = '2024-05-10', \r\n"
                           "VAL_DECI = 2.5, \r\n"
                           "ACT_USUA = :PST_COD_USUA,\r\n"
                           "ACT_HORA = :PDT_ACT_HORA,\r\n"
                           "ACT_ESTA = :PST_ACT_ESTA\r\n"
                           "WHERE COD_EMPR = :P_COD_EMPR AND TIP_REGI = 'X'"));
  EXPECT_TRUE(prefix.isEmpty());
}

TEST(GroupUpdateStatement, NothingWhenNoValueGivesAnAssignment) {
  // "dRoP" is refused in any mix of case and "doce" is not a number. With no assignment left the
  // result is empty, rather than an UPDATE that would stamp just the audit columns.
  const TArregloCamposList rows = {
      {QStringLiteral("OBS_ERVA"), QStringLiteral("Observaciones"), QStringLiteral("S"), QStringLiteral("dRoP")},
      {QStringLiteral("NRO_CARN"), QStringLiteral("Carné"), QStringLiteral("N"), QStringLiteral("doce")},
  };
  EXPECT_TRUE(groupUpdateStatement(QStringLiteral("SELECT * FROM NM_VOREL"), QStringLiteral("NM_VOREL"), rows, {},
                                   QStringLiteral("PG"))
                  .isEmpty());
}

TEST(GroupUpdateStatement, AJoinUpdatesTheMainTableByItsKey) {
  const TArregloCamposList rows = {
      {QStringLiteral("OBS_ERVA"), QStringLiteral("Observaciones"), QStringLiteral("S"), QStringLiteral("Revisado")}};
  const QString statement = QStringLiteral(
      "SELECT V.*, E.NOM_EMPL FROM NM_VOREL V, BI_EMPLE E WHERE V.COD_EMPR = E.COD_EMPR AND V.COD_EMPR = 1 "
      "ORDER BY V.RMT_SOLI");
  const QStringList keys{QStringLiteral("COD_EMPR"), QStringLiteral("RMT_SOLI")};
  // In a join each assigned column carries the MNTB prefix, the audit columns included.
  const QString set = QStringLiteral(
      "SET MNTB.OBS_ERVA = 'Revisado', \r\nMNTB.ACT_USUA = :PST_COD_USUA,\r\nMNTB.ACT_HORA = :PDT_ACT_HORA,\r\n"
      "MNTB.ACT_ESTA = :PST_ACT_ESTA\r\n");
  const QString exists = QStringLiteral(
      "WHERE EXISTS(SELECT V.COD_EMPR,V.RMT_SOLI\r\n"
      "             FROM NM_VOREL V, BI_EMPLE E\r\n"
      "             WHERE V.COD_EMPR = E.COD_EMPR AND V.COD_EMPR = 1"
      "\r\rAND MNTB.COD_EMPR = V.COD_EMPR\r\rAND MNTB.RMT_SOLI = V.RMT_SOLI)");
  QString prefix;
  // ORA declares the alias right after the table name in the UPDATE, so no FROM is needed.
  EXPECT_EQ(groupUpdateStatement(statement, QStringLiteral("NM_VOREL"), rows, keys, QStringLiteral("ORA"), &prefix),
            QStringLiteral("UPDATE NM_VOREL MNTB\r\n") + set + exists);
  // The prefix includes its point, so a caller can put it straight before a column name.
  EXPECT_EQ(prefix, QStringLiteral("MNTB."));
  // MSSQL updates the alias and declares it in a FROM between SET and WHERE. The prefix argument
  // is left out here, so it is optional.
  EXPECT_EQ(groupUpdateStatement(statement, QStringLiteral("NM_VOREL"), rows, keys, QStringLiteral("MSSQL")),
            QStringLiteral("UPDATE MNTB\r\n") + set + QStringLiteral("FROM NM_VOREL MNTB\r\n") + exists);
}

TEST(GroupLogTable, IsTheStatementsTablePart) {
  // For "D" the table part is what stands between DELETE and WHERE. The next check shows that a
  // leading FROM is dropped, the name is put in upper case and the alias MNTB stays.
  EXPECT_EQ(logTablePart(QStringLiteral("DELETE\r\nNM_VOREL WHERE COD_EMPR = 1"), QStringLiteral("D")),
            QStringLiteral("NM_VOREL"));
  EXPECT_EQ(logTablePart(QStringLiteral("DELETE\r\nFROM nm_vorel MNTB\r\nWHERE EXISTS(SELECT 1)"), QStringLiteral("D")),
            QStringLiteral("NM_VOREL MNTB"));
  // For "E" the part runs from after UPDATE to before SET.
  EXPECT_EQ(logTablePart(QStringLiteral("UPDATE NM_VOREL MNTB\r\nSET MNTB.OBS_ERVA = 'X'"), QStringLiteral("E")),
            QStringLiteral("NM_VOREL MNTB"));
}

}  // namespace
}  // namespace zentio::framework
