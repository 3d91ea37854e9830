/*
 * Checks the report expression language: memo text is parsed into literals and bracketed
 * expressions, then evaluated against a context that answers for fields, variables and functions.
 * MapContext stands in for the engine with fixed values, so each expected result can be worked out
 * by hand from its maps. Syntax errors and too deep nesting must surface as ReportError, as must
 * unknown variables and functions, integer overflow and division by zero. Results that are
 * compared as Variants must match in kind as well as in value.
 */
#include "report/expression.h"
#include "report/report_error.h"

#include <gtest/gtest.h>

#include <map>

using namespace zentio::report;
using zentio::db::Variant;

namespace {

// Answers fields and variables from maps and records calls.
class MapContext : public ExpressionContext {
 public:
  // The key is the data set and field joined by a dot, without the quotes used in the expression.
  // A field that is not in the map throws std::out_of_range, not ReportError.
  Variant field(const QString& dataSet, const QString& fieldName) override {
    return fields.at(dataSet + u'.' + fieldName);
  }
  Variant variable(const QString& name) override {
    auto it = variables.find(name);
    if (it == variables.end()) throw ReportError(QStringLiteral("Undeclared identifier: '%1'").arg(name));
    return it->second;
  }
  Variant call(const QString& name, const std::vector<Variant>& arguments) override {
    // Only Twice and COUNT are answered here. Trim, Copy and IIF would end in the "Unknown
    // function" error below, so the evaluator has to handle them before it asks the context.
    if (name.compare(QLatin1String("Twice"), Qt::CaseInsensitive) == 0) return Variant(arguments.at(0).toDouble() * 2);
    // The argument arrives as the band's name: MasterData1 is not among the variables, and looking
    // it up as one would throw.
    if (name == QLatin1String("COUNT")) return Variant(QStringLiteral("count of ") + arguments.at(0).toString());
    throw ReportError(QStringLiteral("Unknown function '%1'").arg(name));
  }
  // The blanks around the names give the Trim case something to remove, and the NIT is a double so
  // that its text can be checked for a stray decimal part.
  std::map<QString, Variant> fields{{QStringLiteral("QryNmVorel.NOM_EMPL"), Variant("  ANA MARIA ")},
                                    {QStringLiteral("QryNmVorel.APE_EMPL"), Variant("PEREZ  ")},
                                    {QStringLiteral("QryGnEmpre.NIT_EMPR"), Variant(900123456.0)},
                                    {QStringLiteral("QryNmVorel.FAC_SANG"), Variant("RH-")}};
  std::map<QString, Variant> variables{{QStringLiteral("gStTitulo"), Variant("Reporte Dinámico Carnés")},
                                       {QStringLiteral("PAGE#"), Variant(3)},
                                       {QStringLiteral("gInFueImpr"), Variant(2)},
                                       {QStringLiteral("gInNfuImpr"), Variant(5)}};
};

// The name becomes part of the generated test's name, so it must be unique in the list and hold
// only characters that GoogleTest accepts there.
struct TextCase {
  const char* name;
  const char* text;
  const char* expected;
};

class MemoTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(MemoTextTest, EvaluatesToTheExpectedText) {
  MapContext context;
  EXPECT_EQ(MemoText::parse(QString::fromUtf8(GetParam().text)).evaluate(context).toStdString(), GetParam().expected);
}

// With gInFueImpr = 2 and gInNfuImpr = 5, multiplying first gives 2 + 5 * 2 = 12, while the
// parentheses give 7 * 2 = 14. The slash does not truncate: 5 / 2 is 2.5. In AndOrNot the negated
// half is false, so the "yes" comes from PAGE# = 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, MemoTextTest,
    ::testing::Values(TextCase{"Literal", "Carnés Impresos: ", "Carnés Impresos: "},
                      TextCase{"QuotedField", "[QryNmVorel.\"FAC_SANG\"]", "RH-"},
                      TextCase{"FieldAfterLiteral", "NIT: [QryGnEmpre.\"NIT_EMPR\"]", "NIT: 900123456"},
                      TextCase{"Variable", "[gStTitulo]", "Reporte Dinámico Carnés"},
                      TextCase{"PageNumber", "Página: [PAGE#]", "Página: 3"},
                      TextCase{"TrimAndConcatenate",
                               "[Trim(QryNmVorel.\"NOM_EMPL\") + ' ' + Trim(QryNmVorel.\"APE_EMPL\")]",
                               "ANA MARIA PEREZ"},
                      TextCase{"CopyIsOneBased", "[Copy(QryNmVorel.\"FAC_SANG\", 3, 1)]", "-"},
                      TextCase{"IntegerArithmetic", "[gInFueImpr + gInNfuImpr * 2]", "12"},
                      TextCase{"Parentheses", "[(gInFueImpr + gInNfuImpr) * 2]", "14"},
                      TextCase{"Division", "[gInNfuImpr / 2]", "2.5"},
                      TextCase{"NumberAndTextConcatenate", "['Total: ' + gInFueImpr]", "Total: 2"},
                      TextCase{"DoubledQuoteInText", "['it''s']", "it's"},
                      TextCase{"BracketInsideQuotes", "['[x]' + 'y']", "[x]y"},
                      TextCase{"Comparison", "[IIF(QryNmVorel.\"FAC_SANG\" = 'RH-', ' -', ' +')]", " -"},
                      TextCase{"AndOrNot", "[IIF(not (gInFueImpr > 1) or (PAGE# = 3), 'yes', 'no')]", "yes"},
                      TextCase{"RegisteredFunctionAnyCase", "[twice(21)]", "42"},
                      TextCase{"CountNamesABand", "[COUNT(MasterData1)]", "count of MasterData1"},
                      TextCase{"UnclosedBracketIsLiteral", "a [b", "a [b"},
                      TextCase{"TwoExpressions", "[gInFueImpr]/[gInNfuImpr]", "2/5"}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return std::string(row.param.name); });

TEST(ExpressionTest, UnknownNamesAndBadSyntaxRaiseReportErrors) {
  MapContext context;
  EXPECT_THROW(MemoText::parse(QStringLiteral("[gStNada]")).evaluate(context), ReportError);
  EXPECT_THROW(MemoText::parse(QStringLiteral("[Nada(1)]")).evaluate(context), ReportError);
  // Bad syntax is refused by parse itself, with no evaluate call; unknown names are noticed only
  // on evaluation, when there is a context to ask.
  EXPECT_THROW(MemoText::parse(QStringLiteral("[1 +]")), ReportError);
  EXPECT_THROW(MemoText::parse(QStringLiteral("[Trim(1]")), ReportError);
  EXPECT_THROW(MemoText::parse(QStringLiteral("[gInFueImpr div 0]")).evaluate(context), ReportError);
}

// Whole-number results that do not fit in 64 bits, and divisions by zero, are report errors: never a wrapped
// number and never a trap that ends the program.
TEST(ExpressionTest, IntegerOverflowAndDivisionByZeroRaiseReportErrors) {
  MapContext context;
  // The lowest 64-bit value is written as 0 - 9223372036854775807 - 1. Dividing it by -1, or
  // negating it, would give 9223372036854775808, one more than the range holds;
  // 4611686018427387904 * 2 reaches the same number.
  for (const char* text :
       {"(0 - 9223372036854775807 - 1) div -1", "-(0 - 9223372036854775807 - 1)", "9223372036854775807 + 1",
        "0 - 9223372036854775807 - 2", "4611686018427387904 * 2", "99999999999999999999.5 div 1",
        "99999999999999999999 div 1", "5 div 0", "5 mod 0", "5.5 div 0", "5.5 mod 0", "5 / 0"}) {
    SCOPED_TRACE(text);
    // Parsed outside the EXPECT_THROW, so these texts must be accepted as valid syntax and fail
    // only when evaluated.
    const Expression expression = Expression::parse(QString::fromUtf8(text));
    EXPECT_THROW(expression.evaluate(context), ReportError);
  }
}

TEST(ExpressionTest, IntegerArithmeticAtTheEdgesOfTheRange) {
  MapContext context;
  struct Case {
    const char* text;
    Variant expected;
  };
  // The lowest value mod -1 is 0, although the matching division overflows and the plain C++
  // operator is undefined for it. 9223372036854775808 does not fit by itself, yet its quotient by
  // -1 does. The remainder takes the sign of the dividend, so -7 mod 3 is -1. A Copy start far
  // below 1 acts as 1 without using up the count, hence "ab".
  for (const Case& c : {Case{"(0 - 9223372036854775807 - 1) mod -1", Variant(std::int64_t{0})},
                        Case{"9223372036854775808 div -1", Variant(INT64_MIN)},
                        Case{"(0 - 9223372036854775807 - 1) div 1", Variant(INT64_MIN)},
                        Case{"9223372036854775807 div -1", Variant(-INT64_MAX)},
                        Case{"-7 mod 3", Variant(std::int64_t{-1})}, Case{"-9223372036854775807", Variant(-INT64_MAX)},
                        Case{"9223372036854775808 / 2", Variant(4611686018427387904.0)},
                        Case{"Copy('abc', 0 - 9223372036854775807 - 1, 2)", Variant("ab")}}) {
    SCOPED_TRACE(c.text);
    // Strict equality also compares kinds, so a whole-number result must be a 64-bit integer here
    // and not a double of the same value.
    EXPECT_EQ(Expression::parse(QString::fromUtf8(c.text)).evaluate(context), c.expected);
  }
}

// Deep nesting is refused while parsing, with a message that names the limit, before the stack runs out.
TEST(ExpressionTest, DeepNestingIsRefused) {
  MapContext context;
  const QString parentheses = QString(20000, u'(') + u'1' + QString(20000, u')');
  const QString signs = QString(20000, u'-') + u'1';
  QString chain = QStringLiteral("1");
  // A chain of additions looks flat but is subject to the same limit, so guarding only
  // parentheses, signs and calls would not be enough.
  for (int i = 0; i < 20000; ++i) chain += QStringLiteral(" + 1");
  QString calls;
  for (int i = 0; i < 20000; ++i) calls += QStringLiteral("Trim(");
  calls += QStringLiteral("'x'") + QString(20000, u')');
  for (const QString& text : {parentheses, signs, chain, calls, u'[' + parentheses + u']'}) {
    // Traces only the first 20 characters, since these texts run to tens of thousands.
    SCOPED_TRACE(text.left(20).toStdString());
    try {
      MemoText::parse(text.startsWith(u'[') ? text : u'[' + text + u']').evaluate(context);
      // Records the failure without leaving the test, so the remaining texts are still tried.
      ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
      EXPECT_TRUE(e.message().startsWith(QStringLiteral("La expresión anida más de 256 niveles"))) << e.what();
    }
  }
  // What a template really holds is far from the limit.
  const QString usual = QString(50, u'(') + QStringLiteral("gInFueImpr") + QString(50, u')') +
                        QString(QStringLiteral(" + 1")).repeated(200);
  // The value is 2 plus 200 ones, 202, and it is a 64-bit integer although the variable was given
  // as a plain int.
  EXPECT_EQ(Expression::parse(usual).evaluate(context), Variant(std::int64_t{202}));
}

TEST(ExpressionTest, MentionsFindsBareNamesOnly) {
  // Holds the name both bare and quoted; the quoted form is then tested alone below, to show that
  // text inside quotes does not count as a mention. Nothing is evaluated, so no context is needed.
  const MemoText text = MemoText::parse(QStringLiteral("Página [PAGE#] de [TOTALPAGES#] ['TOTALPAGES#']"));
  // Asked for in lower case: names are matched without regard to case.
  EXPECT_TRUE(text.mentions(QStringLiteral("totalpages#")));
  EXPECT_FALSE(MemoText::parse(QStringLiteral("['TOTALPAGES#']")).mentions(QStringLiteral("TOTALPAGES#")));
  EXPECT_FALSE(MemoText::parse(QStringLiteral("plain")).hasExpressions());
}

}  // namespace
