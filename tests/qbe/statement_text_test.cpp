// The statement texts of the query-by-example button: the analysis of base statements, the contract and biodata
// filter conditions, and the guard that keeps a typed criterion inside its condition.

#include "qbe/core/statement_text.h"
#include "qbe/core/criterion_guard.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

namespace zentio::qbe {
namespace {

// Checks the text functions that read a base statement and those that write conditions to append
// to one. analizarSentencia fills a QbeAnalysis with the first table, some flags and the select
// items; filterCondition and indicatorCondition return a piece starting with AND, or nothing.
// criterionStaysInside is tested last and on its own: it tells whether a typed text can stand
// between the parentheses of its condition without ending it. Most checks are tables of cases,
// where an empty expected text means that nothing is added.
struct AnalysisCase {
  const char* name;
  QString statement;
  QString table;
  bool join;
  bool alias;
  bool nmContr;
  bool biEmple;
  QStringList campos;
};

class AnalysisTest : public ::testing::TestWithParam<AnalysisCase> {};

// A new QbeAnalysis is needed for each case, because the join and alias flags outlive a call and
// would leak into the next one.
TEST_P(AnalysisTest, FindsTheFirstTableAndTheSelectItems) {
  const AnalysisCase& c = GetParam();
  QbeAnalysis a;
  analizarSentencia(c.statement, a);
  EXPECT_EQ(a.GStTabEmpr, c.table);
  EXPECT_EQ(a.FExJoin, c.join);
  EXPECT_EQ(a.FExAlias, c.alias);
  EXPECT_EQ(a.FBoNmContr, c.nmContr);
  EXPECT_EQ(a.FBoBiEmple, c.biEmple);
  EXPECT_EQ(a.FCampos, c.campos);
}

// The expected table is the name that can qualify a column: "FROM NM_VOREL A" gives A, since the
// alias replaces the table name. NM_CONTR inside the subquery of a where does not set its flag;
// only the outer from list counts. The select items are expected just for the joins, each reduced
// to its last word, so "V.NOM_EMPL NOMBRE" gives NOMBRE, and DISTINCT does not become part of the
// first item. Without a from, everything stays empty or false.
INSTANTIATE_TEST_SUITE_P(
    Statements, AnalysisTest,
    ::testing::Values(
        AnalysisCase{"OneTable",
                     QStringLiteral("SELECT * FROM NM_VOREL"),
                     QStringLiteral("NM_VOREL"),
                     false,
                     false,
                     false,
                     false,
                     {}},
        AnalysisCase{"LowerCaseFromAndLineBreaks",
                     QStringLiteral("select *\r\nfrom\r\nNM_VOREL\r\n"),
                     QStringLiteral("NM_VOREL"),
                     false,
                     false,
                     false,
                     false,
                     {}},
        AnalysisCase{
            "Alias", QStringLiteral("SELECT A.* FROM NM_VOREL A"), QStringLiteral("A"), false, true, false, false, {}},
        AnalysisCase{"AliasBeforeWhere",
                     QStringLiteral("SELECT A.* FROM NM_VOREL A WHERE A.COD_EMPR = 1"),
                     QStringLiteral("A"),
                     false,
                     true,
                     false,
                     false,
                     {}},
        AnalysisCase{"ContractsInWhereOnly",
                     QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPL IN (SELECT COD_EMPL FROM NM_CONTR)"),
                     QStringLiteral("NM_VOREL"),
                     false,
                     false,
                     false,
                     false,
                     {}},
        AnalysisCase{"Join",
                     QStringLiteral("SELECT V.COD_EMPL, V.NOM_EMPL, C.IND_ACTI FROM NM_VOREL V, NM_CONTR C, BI_EMPLE B "
                                    "WHERE V.COD_EMPL = C.COD_EMPL"),
                     QStringLiteral("V"),
                     true,
                     true,
                     true,
                     true,
                     {QStringLiteral("V.COD_EMPL"), QStringLiteral("V.NOM_EMPL"), QStringLiteral("C.IND_ACTI")}},
        AnalysisCase{"JoinSelectItemsKeepTheirLastWord",
                     QStringLiteral("SELECT DISTINCT V.COD_EMPL,V.NOM_EMPL NOMBRE FROM NM_VOREL V, NM_CONTR C"),
                     QStringLiteral("V"),
                     true,
                     true,
                     true,
                     false,
                     {QStringLiteral("V.COD_EMPL"), QStringLiteral("NOMBRE")}},
        AnalysisCase{"NoFrom", QStringLiteral("SELECT 1"), QString(), false, false, false, false, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// The second statement has neither a join nor an alias, yet both flags remain from the first,
// while the table is replaced. Code that reuses one QbeAnalysis for another statement has to clear
// the flags itself.
TEST(AnalysisTest, TheJoinAndAliasFlagsStaySetUntilCleared) {
  QbeAnalysis a;
  analizarSentencia(QStringLiteral("SELECT A.* FROM NM_VOREL A, NM_CONTR"), a);
  analizarSentencia(QStringLiteral("SELECT * FROM NM_VOREL"), a);
  EXPECT_EQ(a.GStTabEmpr, QStringLiteral("NM_VOREL"));
  EXPECT_TRUE(a.FExJoin);
  EXPECT_TRUE(a.FExAlias);
}

struct FilterCase {
  const char* name;
  const char* table;
  const char* column;
  QString value;
  QString condition;
};

class FilterConditionTest : public ::testing::TestWithParam<FilterCase> {};

// The result starts with " AND ", so it can only follow a where clause that already has a
// condition.
TEST_P(FilterConditionTest, Text) {
  const FilterCase& c = GetParam();
  EXPECT_EQ(filterCondition(QLatin1String(c.table), QLatin1String(c.column), c.value), c.condition);
}

// A number is compared bare, a date in quotes, and other text with LIKE in upper case; a value
// with its own operator is copied after the column. Quotes inside a quoted value are doubled:
// 01/02/2020' OR '1'='1 stays one long literal and never becomes a second condition. An unquoted
// value has no such cover, so "5; DELETE FROM NM_VOREL" and "5) OR (1=1" give no condition at all
// instead of a repaired one.
INSTANTIATE_TEST_SUITE_P(
    Values, FilterConditionTest,
    ::testing::Values(
        FilterCase{"Number", "NM_CONTR", "COD_CCOS", QStringLiteral("5"), QStringLiteral(" AND (NM_CONTR.COD_CCOS=5)")},
        FilterCase{"ContractDate", "NM_CONTR", "FEC_INGR", QStringLiteral("01/02/2020"),
                   QStringLiteral(" AND (NM_CONTR.FEC_INGR='01/02/2020')")},
        FilterCase{"LikeAsTyped", "NM_CONTR", "COD_CARG", QStringLiteral("GER%"),
                   QStringLiteral(" AND (UPPER (NM_CONTR.COD_CARG) LIKE UPPER ('GER%'))")},
        FilterCase{"LikeQuotesDoubled", "BI_EMPLE", "APE_EMPL", QStringLiteral("O'NEIL"),
                   QStringLiteral(" AND (UPPER (BI_EMPLE.APE_EMPL) LIKE UPPER ('O''NEIL'))")},
        FilterCase{"OwnOperator", "NM_CONTR", "COD_CCOS", QStringLiteral("> 100"),
                   QStringLiteral(" AND (NM_CONTR.COD_CCOS > 100)")},
        FilterCase{"OwnOperatorOnDate", "BI_EMPLE", "FEC_NACI", QStringLiteral("IS NULL"),
                   QStringLiteral(" AND (BI_EMPLE.FEC_NACI IS NULL)")},
        FilterCase{"Empty", "NM_CONTR", "COD_CCOS", QString(), QString()},
        FilterCase{"DateQuoteStaysText", "NM_CONTR", "FEC_INGR", QStringLiteral("01/02/2020' OR '1'='1"),
                   QStringLiteral(" AND (NM_CONTR.FEC_INGR='01/02/2020'' OR ''1''=''1')")},
        FilterCase{"SecondStatementDropped", "NM_CONTR", "COD_CCOS", QStringLiteral("5; DELETE FROM NM_VOREL"),
                   QString()},
        FilterCase{"CommentDropped", "NM_CONTR", "COD_CCOS", QStringLiteral("> 1) --"), QString()},
        FilterCase{"EscapedParenthesisDropped", "NM_CONTR", "COD_CCOS", QStringLiteral("5) OR (1=1"), QString()}),
    [](const auto& row) { return std::string(row.param.name); });

// The letters come out in the function's own order, not the caller's: "BI" gives ('I','B'). Text
// with no known letter, like "X'", gives no condition, so its quote never reaches the statement.
TEST(IndicatorConditionTest, LettersInTheirOwnOrder) {
  EXPECT_EQ(indicatorCondition(QStringLiteral("AJ")), QStringLiteral(" AND NM_CONTR.IND_ACTI in ('A','J')"));
  EXPECT_EQ(indicatorCondition(QStringLiteral("BI")), QStringLiteral(" AND NM_CONTR.IND_ACTI in ('I','B')"));
  EXPECT_EQ(indicatorCondition(QStringLiteral("X'")), QString());
}

struct GuardCase {
  const char* name;
  QString text;
  bool inside;
};

class CriterionGuardTest : public ::testing::TestWithParam<GuardCase> {};

// The typed text is added to the failure message, so a failing case can be read without looking up
// its row.
TEST_P(CriterionGuardTest, Decides) {
  EXPECT_EQ(criterionStaysInside(GetParam().text), GetParam().inside) << GetParam().text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Texts, CriterionGuardTest,
                         ::testing::Values(GuardCase{"Operator", QStringLiteral("> 3"), true},
                                           GuardCase{"InList", QStringLiteral("IN ('A','B')"), true},
                                           GuardCase{"SemicolonInText", QStringLiteral("= 'A;B'"), true},
                                           GuardCase{"DoubledQuote", QStringLiteral("= 'O''NEIL'"), true},
                                           GuardCase{"CommentMarkersInText", QStringLiteral("= '--/*'"), true},
                                           GuardCase{"QuotedName", QStringLiteral("= \"NM_VOREL\".\"COD_EMPL\""), true},
                                           GuardCase{"Nested", QStringLiteral("EXPR((A + B) > (C))"), true},
                                           GuardCase{"Semicolon", QStringLiteral("5; SELECT 1"), false},
                                           GuardCase{"FinalSemicolon", QStringLiteral("= 5;"), false},
                                           GuardCase{"LineComment", QStringLiteral("= 5 --"), false},
                                           GuardCase{"BlockComment", QStringLiteral("= 5 /* x */"), false},
                                           GuardCase{"BlockCommentEnd", QStringLiteral("= 5 */"), false},
                                           GuardCase{"OpenQuote", QStringLiteral("= 'A"), false},
                                           GuardCase{"OpenQuotedName", QStringLiteral("= \"A"), false},
                                           GuardCase{"ClosesTooMany", QStringLiteral("5) OR (1=1"), false},
                                           GuardCase{"LeftOpen", QStringLiteral("IN (1,2"), false},
                                           GuardCase{"DollarQuote", QStringLiteral("= $$x$$"), false},
                                           GuardCase{"EscapeString", QStringLiteral("= E'\\''; SELECT 1 --'"), false},
                                           GuardCase{"LikeText", QStringLiteral("LIKE 'A'"), true}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zentio::qbe
