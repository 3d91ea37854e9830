// The parts of the main statement that a detail export and an export statement take over.

#include "export/statement_parts.h"

#include <gtest/gtest.h>

namespace zentio::exporting {
namespace {

// Checks how a SELECT is cut into its conditions and its order, and how those conditions are
// attached to another statement. The two cuts together give back the tail of the statement from
// WHERE on, as the blank before ORDER BY stays with the conditions. Keywords match in upper or
// lower case, and the text keeps its own.
TEST(StatementPartsTest, TheConditionsAndTheOrderAreCutAtWhereAndOrderBy) {
  struct Case {
    const char* statement;
    const char* conditions;
    const char* order;
  } cases[] = {
      {"SELECT * FROM NM_VOREL WHERE COD_EMPR = 5 ORDER BY NOM_EMPL", "WHERE COD_EMPR = 5 ", "ORDER BY NOM_EMPL"},
      {"SELECT * FROM NM_VOREL WHERE COD_EMPR = 5", "WHERE COD_EMPR = 5", ""},
      {"SELECT * FROM NM_VOREL ORDER BY 1", "", "ORDER BY 1"},
      {"select * from nm_vorel where cod_empr = 5 order by 1", "where cod_empr = 5 ", "order by 1"},
      {"SELECT * FROM NM_VOREL", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(conditionPart(QString::fromLatin1(c.statement)), QString::fromLatin1(c.conditions));
    EXPECT_EQ(orderPart(QString::fromLatin1(c.statement)), QString::fromLatin1(c.order));
  }
}

TEST(StatementPartsTest, AStatementWithConditionsOfItsOwnJoinsTheMainOnesWithAnd) {
  // GN_NOTAS already has a WHERE here, and a second one would be invalid SQL, so the leading WHERE
  // turns into AND.
  EXPECT_EQ(conditionsFor(QStringLiteral("SELECT * FROM GN_NOTAS WHERE TIP_NOTA = 'A'"),
                          QStringLiteral("WHERE COD_EMPR = 5 AND X = 1")),
            QStringLiteral("AND COD_EMPR = 5 AND X = 1"));
  EXPECT_EQ(conditionsFor(QStringLiteral("SELECT * FROM GN_NOTAS"), QStringLiteral("WHERE COD_EMPR = 5")),
            QStringLiteral("WHERE COD_EMPR = 5"));
}

}  // namespace
}  // namespace zentio::exporting
