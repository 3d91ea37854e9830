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
  Variant field(const QString& dataSet, const QString& fieldName) override {
    return fields.at(dataSet + u'.' + fieldName);
  }
  Variant variable(const QString& name) override {
    auto it = variables.find(name);
    if (it == variables.end()) throw ReportError(QStringLiteral("Undeclared identifier: '%1'").arg(name));
    return it->second;
  }
  Variant call(const QString& name, const std::vector<Variant>& arguments) override {
    if (name.compare(QLatin1String("Twice"), Qt::CaseInsensitive) == 0) return Variant(arguments.at(0).toDouble() * 2);
    if (name == QLatin1String("COUNT")) return Variant(QStringLiteral("count of ") + arguments.at(0).toString());
    throw ReportError(QStringLiteral("Unknown function '%1'").arg(name));
  }
  std::map<QString, Variant> fields{{QStringLiteral("QryNmVorel.NOM_EMPL"), Variant("  ANA MARIA ")},
                                    {QStringLiteral("QryNmVorel.APE_EMPL"), Variant("PEREZ  ")},
                                    {QStringLiteral("QryGnEmpre.NIT_EMPR"), Variant(900123456.0)},
                                    {QStringLiteral("QryNmVorel.FAC_SANG"), Variant("RH-")}};
  std::map<QString, Variant> variables{{QStringLiteral("gStTitulo"), Variant("Reporte Dinámico Carnés")},
                                       {QStringLiteral("PAGE#"), Variant(3)},
                                       {QStringLiteral("gInFueImpr"), Variant(2)},
                                       {QStringLiteral("gInNfuImpr"), Variant(5)}};
};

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
  EXPECT_THROW(MemoText::parse(QStringLiteral("[1 +]")), ReportError);
  EXPECT_THROW(MemoText::parse(QStringLiteral("[Trim(1]")), ReportError);
  EXPECT_THROW(MemoText::parse(QStringLiteral("[gInFueImpr div 0]")).evaluate(context), ReportError);
}

TEST(ExpressionTest, MentionsFindsBareNamesOnly) {
  const MemoText text = MemoText::parse(QStringLiteral("Página [PAGE#] de [TOTALPAGES#] ['TOTALPAGES#']"));
  EXPECT_TRUE(text.mentions(QStringLiteral("totalpages#")));
  EXPECT_FALSE(MemoText::parse(QStringLiteral("['TOTALPAGES#']")).mentions(QStringLiteral("TOTALPAGES#")));
  EXPECT_FALSE(MemoText::parse(QStringLiteral("plain")).hasExpressions());
}

}  // namespace
