// The quick filters' statement text: a saved query's conditions and ordering, and the head the base statement
// keeps, compared byte for byte.

#include "framework/master_filters.h"

#include "db/db_errors.h"
#include "support/error_message.h"

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// Stands in for a dataset's field list, so the filter functions can be tested as text without a
// server. savedQueryWhere asks it for the kind of a column, which decides whether the value is
// quoted, and lets its error pass for a column it does not know. The tests then cover
// savedQueryOrder, and filteredStatement, which joins the head of a base statement with a finished
// condition and ordering.
FilterFieldKind cardFields(const QString& name) {
  if (name == QLatin1String("NOM_EMPL") || name == QLatin1String("TIP_REGI")) return FilterFieldKind::String;
  if (name == QLatin1String("ACT_HORA")) return FilterFieldKind::Date;
  if (name == QLatin1String("COD_EMPL") || name == QLatin1String("RMT_SOLI")) return FilterFieldKind::Other;
  throw db::EDatabaseError(QStringLiteral("QryNmVorel: No existe el campo '%1'").arg(name));
}

TEST(SavedQueryFilter, EachValueGivesItsCondition) {
  struct Case {
    const char* name;
    const char* alias;
    const char* key;
    const char* value;
    const char* where;
  };
  // The company condition comes first in each result, with the alias when there is one. Strings
  // and dates are quoted, other kinds are written as given, and a percent sign turns the equality
  // into like. A leading ">" or BETWEEN is used as the operator, EXPR(...) keeps its content in
  // brackets without the column name, and the untouched date mask yyyy/mm/dd adds no condition.
  const Case cases[] = {
      {"string field with alias", "M", "M.NOM_EMPL", "PEDRO", "WHERE M.COD_EMPR = 5 AND M.NOM_EMPL='PEDRO'"},
      {"string field without alias", "", "NOM_EMPL", "PEDRO", "WHERE COD_EMPR = 5 AND NOM_EMPL='PEDRO'"},
      {"a pattern", "M", "M.NOM_EMPL", "PE%", "WHERE M.COD_EMPR = 5 AND M.NOM_EMPL like 'PE%'"},
      {"greater than on a number", "M", "M.COD_EMPL", ">100", "WHERE M.COD_EMPR = 5 AND M.COD_EMPL>100"},
      {"an expression", "M", "M.RMT_SOLI", "EXPR(M.RMT_SOLI IN (1, 2))",
       "WHERE M.COD_EMPR = 5 AND (M.RMT_SOLI IN (1, 2))"},
      {"between on a number", "", "RMT_SOLI", "BETWEEN 1 AND 9", "WHERE COD_EMPR = 5 AND RMT_SOLI BETWEEN 1 AND 9"},
      {"a date", "", "ACT_HORA", "2024/05/10", "WHERE COD_EMPR = 5 AND ACT_HORA='2024/05/10'"},
      {"a number", "", "COD_EMPL", "79100000", "WHERE COD_EMPR = 5 AND COD_EMPL=79100000"},
      {"a date placeholder", "", "ACT_HORA", "yyyy/mm/dd", "WHERE COD_EMPR = 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(savedQueryWhere({{QString::fromLatin1(c.key), QString::fromLatin1(c.value)}},
                              QString::fromLatin1(c.alias), QStringLiteral("5"), cardFields),
              c.where);
  }
}

TEST(SavedQueryFilter, AFieldTheDatasetLacksStopsWithTheDatasetsError) {
  EXPECT_EQ(support::errorMessage<db::EDatabaseError>([] {
              // The alias is taken off before the lookup: the key is M.FEC_NACI, but the error
              // names FEC_NACI.
              savedQueryWhere({{QStringLiteral("M.FEC_NACI"), QStringLiteral("X")}}, QStringLiteral("M"),
                              QStringLiteral("5"), cardFields);
            }),
            QStringLiteral("QryNmVorel: No existe el campo 'FEC_NACI'"));
}

TEST(SavedQueryFilter, OrderingTakesColumnAndDirection) {
  // The " - " between column and direction becomes one blank, and entries are joined by a comma
  // with no blank after it.
  EXPECT_EQ(savedQueryOrder({QStringLiteral("NOM_EMPL - ASC"), QStringLiteral("RMT_SOLI - DESC")}),
            QStringLiteral("ORDER BY NOM_EMPL ASC,RMT_SOLI DESC"));
  EXPECT_TRUE(savedQueryOrder({}).isEmpty());
}

TEST(SavedQueryFilter, TheHeadKeepsTheCompanyConditionOnce) {
  struct Case {
    const char* name;
    const char* base;
    const char* alias;
    const char* where;
    const char* statement;
  };
  // Where the base opens with the company condition, its WHERE is kept, the new text's own WHERE
  // is dropped and three blanks remain between them. Otherwise the base is cut before its WHERE
  // and the new one follows whole, so "TIP_REGI = 'E'" vanishes in both cases. In the row with a
  // sub-select just the leading WHERE is taken off; the inner one must survive.
  const Case cases[] = {
      {"no WHERE", "SELECT * FROM NM_VOREL", "", "WHERE COD_EMPR = 5 AND X=1",
       "SELECT * FROM NM_VOREL WHERE COD_EMPR = 5 AND X=1 ORDER BY A ASC"},
      {"company first", "SELECT * FROM NM_VOREL WHERE COD_EMPR = 5 AND TIP_REGI = 'E'", "",
       "WHERE COD_EMPR = 5 AND X=1", "SELECT * FROM NM_VOREL WHERE   COD_EMPR = 5 AND X=1 ORDER BY A ASC"},
      // "=5" reads as "= 5", but "COD_EMPR=5" is not the company condition the head looks for.
      {"company first, no blanks", "SELECT * FROM NM_VOREL WHERE COD_EMPR=5", "", "WHERE COD_EMPR = 5",
       "SELECT * FROM NM_VOREL  WHERE COD_EMPR = 5 ORDER BY A ASC"},
      {"company first with alias", "SELECT * FROM NM_VOREL M WHERE M.COD_EMPR = 5", "M",
       "WHERE M.COD_EMPR = 5 AND (SELECT 1 FROM BI_EMPLE WHERE 1 = 1) = 1",
       "SELECT * FROM NM_VOREL M WHERE   M.COD_EMPR = 5 AND (SELECT 1 FROM BI_EMPLE WHERE 1 = 1) = 1 ORDER BY A ASC"},
      {"another condition first", "SELECT * FROM NM_VOREL WHERE TIP_REGI = 'E' AND COD_EMPR = 5", "",
       "WHERE COD_EMPR = 5", "SELECT * FROM NM_VOREL  WHERE COD_EMPR = 5 ORDER BY A ASC"},
      // No saved condition: the company condition stays, so the statement never ends in a bare WHERE.
      {"nothing saved", "SELECT * FROM NM_VOREL WHERE COD_EMPR = 5", "", "WHERE COD_EMPR = 5",
       "SELECT * FROM NM_VOREL WHERE   COD_EMPR = 5 ORDER BY A ASC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filteredStatement(QString::fromLatin1(c.base), QString::fromLatin1(c.alias), QStringLiteral("5"),
                                QString::fromLatin1(c.where), QStringLiteral("ORDER BY A ASC"))
                  .toStdString(),
              c.statement);
  }
  // An empty saved query still limits the rows to the company.
  EXPECT_EQ(savedQueryWhere({}, QString(), QStringLiteral("5"), cardFields), QStringLiteral("WHERE COD_EMPR = 5"));
}

}  // namespace
}  // namespace zentio::framework
