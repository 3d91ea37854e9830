// The criteria text the dialog builds from its rows: one condition per usable expression, the connectors, the
// rows that are dropped, and the ordering.

#include "qbe/core/criteria_text.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

namespace zentio::qbe {
namespace {

// Checks how asignarSQL turns a list of fields and the expressions typed for them into text that
// can be appended to a statement. A table of single rows covers the form each field type gives a
// condition and the inputs that give none. Plain tests then cover what depends on several rows or
// on settings: the opening of the where clause, the ordering at the end, and what an empty date
// row shows.
struct RowCase {
  const char* name;
  const char* type;
  QString expression;
  QString criteria;  // with clauswhere 0 and the field text "NM_VOREL.F"
};

class CriteriaRowTest : public ::testing::TestWithParam<RowCase> {};

// The field list is changed by the call, which is why the second check reads it back. Keeping a
// dropped expression lets the user find and correct it.
TEST_P(CriteriaRowTest, OneRow) {
  const RowCase& c = GetParam();
  TArCamposList campos{{QStringLiteral("F"), QStringLiteral("Campo"), QLatin1String(c.type), QString()}};
  QbeCriteriaInput input;
  // The prefix is put before the reference exactly as given, so it has to bring its own dot: "F"
  // becomes "NM_VOREL.F".
  input.tablePrefix = QStringLiteral("NM_VOREL.");
  input.datePlaceholder = QStringLiteral("dd/MM/yyyy");
  EXPECT_EQ(asignarSQL(campos, {c.expression}, input), c.criteria);
  EXPECT_EQ(campos.at(0).lStValoCampo, c.expression);  // kept for the next press, also when dropped
}

// With clauswhere at 0 even the first condition starts with this connector, as the text continues
// a where clause that already exists. It is defined ahead of the table that uses it, since objects
// at this level are initialised in the order they are written.
const QString kAnd = QStringLiteral(" and ");

// A plain value gets its operator from the type: 5 becomes "=5" on an integer, while text becomes
// a like that ignores case, unless it is a number such as 123, which is compared with "=". A memo
// gets like without UPPER. Command words are found inside longer words too, so "DELETERIO" is
// dropped for its DELETE. "A;B" stays because it ends up inside a quoted text, whereas the
// semicolon in "5; VACUUM" would stand bare. A dropped row leaves nothing, not even the connector.
INSTANTIATE_TEST_SUITE_P(
    Expressions, CriteriaRowTest,
    ::testing::Values(
        RowCase{"IntegerPlain", "I", QStringLiteral("5"), kAnd + QStringLiteral("(NM_VOREL.F=5)")},
        RowCase{"IntegerOperator", "I", QStringLiteral("> 3"), kAnd + QStringLiteral("(NM_VOREL.F > 3)")},
        RowCase{"IntegerEquals", "I", QStringLiteral("=5"), kAnd + QStringLiteral("(NM_VOREL.F =5)")},
        RowCase{"DatePlain", "D", QStringLiteral("01/02/2020"), kAnd + QStringLiteral("(NM_VOREL.F = '01/02/2020')")},
        RowCase{"DateBetween", "D", QStringLiteral("between '01/01/2020' and '31/01/2020'"),
                kAnd + QStringLiteral("(NM_VOREL.F between '01/01/2020' and '31/01/2020')")},
        RowCase{"StringLike", "S", QStringLiteral("JUAN"),
                kAnd + QStringLiteral("(UPPER(NM_VOREL.F) like UPPER('JUAN'))")},
        RowCase{"StringNumber", "S", QStringLiteral("123"), kAnd + QStringLiteral("(NM_VOREL.F = '123')")},
        RowCase{"StringIn", "S", QStringLiteral("IN ('A','B')"), kAnd + QStringLiteral("(NM_VOREL.F IN ('A','B'))")},
        RowCase{"StringIsNull", "S", QStringLiteral("IS NULL"), kAnd + QStringLiteral("(UPPER(NM_VOREL.F) IS NULL)")},
        RowCase{"StringQuoteDoubled", "S", QStringLiteral("O'NEIL"),
                kAnd + QStringLiteral("(UPPER(NM_VOREL.F) like UPPER('O''NEIL'))")},
        RowCase{"MemoIsNull", "M", QStringLiteral("IS NULL"), kAnd + QStringLiteral("(NM_VOREL.F IS NULL)")},
        RowCase{"MemoLike", "M", QStringLiteral("%PERDIDA%"), kAnd + QStringLiteral("(NM_VOREL.F like '%PERDIDA%')")},
        RowCase{"MemoInDropped", "M", QStringLiteral("IN ('A')"), QString()},
        RowCase{"ExprOnString", "S", QStringLiteral("EXPR(A + B > 10)"), kAnd + QStringLiteral("(A + B > 10)")},
        RowCase{"ExprOnInteger", "I", QStringLiteral("expr (A + B > 10)"), kAnd + QStringLiteral("(A + B > 10)")},
        RowCase{"ExprOnDate", "D", QStringLiteral("EXPR(A + B > 10)"), kAnd + QStringLiteral("(A + B > 10)")},
        RowCase{"TwoQuotesDropped", "S", QStringLiteral("x'' "), QString()},
        RowCase{"DatePlaceholderDropped", "D", QStringLiteral("dd/MM/yyyy"), QString()},
        RowCase{"UnfinishedDateDropped", "D", QStringLiteral("12/MM/2020"), QString()},
        RowCase{"CommandWordDropped", "S", QStringLiteral("DELETERIO"), QString()},
        RowCase{"CommandWordAnyCaseDropped", "S", QStringLiteral("= 'x' or 1 in (select 1)"), QString()},
        RowCase{"EmptyDropped", "I", QString(), QString()},
        RowCase{"SemicolonDropped", "I", QStringLiteral("5; VACUUM"), QString()},
        RowCase{"CommentDropped", "S", QStringLiteral("= 'A' --"), QString()},
        RowCase{"EscapedConditionDropped", "I", QStringLiteral("5) OR (1=1"), QString()},
        RowCase{"SemicolonInLikeTextKept", "S", QStringLiteral("A;B"),
                kAnd + QStringLiteral("(UPPER(NM_VOREL.F) like UPPER('A;B'))")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CriteriaTextTest, TheFirstCriterionOpensTheWhereClause) {
  TArCamposList campos{{QStringLiteral("NOM_EMPL"), QStringLiteral("Nombre"), QStringLiteral("S"), QString()},
                       {QStringLiteral("MOT_SOLI"), QStringLiteral("Motivo"), QStringLiteral("M"), QString()},
                       {QStringLiteral("A.COD_EMPL"), QStringLiteral("Empleado"), QStringLiteral("I"), QString()}};
  QbeCriteriaInput input;
  // With 1 the first condition written opens with " where " and later ones use " and". No prefix
  // is set, so A.COD_EMPL keeps its own alias.
  input.clauswhere = 1;
  // The memo's IN list is dropped; the connector of the next row does not depend on it.
  EXPECT_EQ(asignarSQL(campos, {QStringLiteral("ANA"), QStringLiteral("IN (1)"), QStringLiteral("5")}, input),
            QStringLiteral(" where  (UPPER(NOM_EMPL) like UPPER('ANA')) and (A.COD_EMPL=5)"));
}

TEST(CriteriaTextTest, Ordering) {
  // An entry reads "reference - direction"; the dash disappears and the prefix goes in front of
  // the reference.
  EXPECT_EQ(orderingText({QStringLiteral("NOM_EMPL - DESC")}, QStringLiteral("NM_VOREL.")),
            QStringLiteral(" order by NM_VOREL.NOM_EMPL DESC"));
  // Entries keep their order and are joined by a comma without a blank; ASC is written out too.
  EXPECT_EQ(orderingText({QStringLiteral("A.NOM_EMPL - ASC"), QStringLiteral("COD_EMPL - DESC")}, QString()),
            QStringLiteral(" order by A.NOM_EMPL ASC,COD_EMPL DESC"));
  // Without entries there must be no "order by" at all, even when a prefix is given.
  EXPECT_EQ(orderingText({}, QStringLiteral("NM_VOREL.")), QString());
  TArCamposList campos{{QStringLiteral("NOM_EMPL"), QStringLiteral("Nombre"), QStringLiteral("S"), QString()}};
  QbeCriteriaInput input;
  input.tablePrefix = QStringLiteral("NM_VOREL.");
  input.ordering = {QStringLiteral("NOM_EMPL - DESC")};
  // The ordering comes after the last condition and uses the same prefix as the fields.
  EXPECT_EQ(asignarSQL(campos, {QStringLiteral("ANA")}, input),
            QStringLiteral(" and (UPPER(NM_VOREL.NOM_EMPL) like UPPER('ANA')) order by NM_VOREL.NOM_EMPL DESC"));
}

// Only the date type shows the placeholder. asignarSQL drops a row that still holds it, so a date
// left untouched adds no condition.
TEST(CriteriaTextTest, DateRowsShowThePlaceholderWhenEmpty) {
  const TArCampos date{QStringLiteral("FEC_NACI"), QStringLiteral("Nacimiento"), QStringLiteral("D"), QString()};
  EXPECT_EQ(expressionShown(date, QStringLiteral("dd/mm/yyyy")), QStringLiteral("dd/mm/yyyy"));
  const TArCamposList::value_type text{QStringLiteral("NOM_EMPL"), QStringLiteral("N"), QStringLiteral("S"), QString()};
  EXPECT_EQ(expressionShown(text, QStringLiteral("dd/mm/yyyy")), QString());
}

}  // namespace
}  // namespace zentio::qbe
