/*
 * Checks the text that formatFloat makes from a pattern and a double, and the text that floatToStr
 * makes from a double alone. Two tables feed the parameterised tests, one row to a case, and their
 * tests pass default settings. Plain tests cover other separators and the inputs for which
 * formatFloat sets its pattern aside. The cases share no state, so they can run in any order.
 */
#include "util/delphi_format.h"

#include "platform/util/qt_print.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zentio::util {
namespace {

// The pointers refer to string literals, which live for the whole run, so GoogleTest can copy and
// store the rows freely.
struct FloatCase {
  const char* pattern;
  double value;
  const char* expected;
};

// GoogleTest finds this through the namespace of FloatCase, so the two must stay together. The
// stream keeps its default six digits: 1234567.891 shows as 1.23457e+06 in a failure message.
void PrintTo(const FloatCase& c, std::ostream* os) {
  *os << '"' << c.pattern << "\" of " << c.value;
}

class FormatFloatTest : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatTest, WritesThePattern) {
  const FloatCase& c = GetParam();
  EXPECT_EQ(formatFloat(QString::fromUtf8(c.pattern), c.value, FormatSettings{}), QString::fromUtf8(c.expected));
}

// 1.005 is stored slightly below 1.005, so rounding the stored value would give 1.00, while the
// row expects 1.01. A negative value that rounds to zero loses its sign and takes the zero
// section: -0.001 under "0.00;(0.00);Cero" gives "Cero". An empty negative section falls back to
// the first one with a minus, so -5 gives "-5.00".
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatTest,
    ::testing::Values(
        // Thousands grouping and optional decimals.
        FloatCase{"#,###.##", 1234567.891, "1,234,567.89"}, FloatCase{"#,###.##", 1234.5, "1,234.5"},
        FloatCase{"#,###.##", 1000, "1,000"}, FloatCase{"#,###.##", 0.5, ".5"}, FloatCase{"#,###", 0, ""},
        FloatCase{"#,###", 999, "999"}, FloatCase{"#,###", -1234, "-1,234"}, FloatCase{"#,##0.", 1234567, "1,234,567"},
        FloatCase{"#,##0.", 0, "0"}, FloatCase{"#,##0.", 1234.5, "1,235"},
        // Rounding is half away from zero on the decimal value, not on its binary neighbour.
        FloatCase{"0", 2.5, "3"}, FloatCase{"0", -2.5, "-3"}, FloatCase{"0", 0.4, "0"}, FloatCase{"0", -0.4, "0"},
        FloatCase{"0.00", 1.005, "1.01"}, FloatCase{"0.00", 2.675, "2.68"}, FloatCase{"0.00", 0, "0.00"},
        FloatCase{"0.00", 9.995, "10.00"}, FloatCase{"0.00", -0.001, "0.00"}, FloatCase{"0.00", 12, "12.00"},
        FloatCase{"0", 1234567, "1234567"}, FloatCase{"000", 7, "007"}, FloatCase{"0.0#", 3.14159, "3.14"},
        FloatCase{"0.0#", 3, "3.0"}, FloatCase{"#.##", 0, ""},
        // Sections: positive; negative; zero.
        FloatCase{"#,##0.00;-#,##0.00", -1234.567, "-1,234.57"},
        FloatCase{"#,##0.00;(#,##0.00)", -1234.567, "(1,234.57)"}, FloatCase{"#,##0.00;(#,##0.00);Cero", 0, "Cero"},
        FloatCase{"0.00;;Cero", -5, "-5.00"}, FloatCase{"0.00;(0.00);Cero", -0.001, "Cero"},
        // Literal text, quoted or not.
        FloatCase{"$#,##0.00", 1234.5, "$1,234.50"}, FloatCase{"0.0 %", 12.34, "12.3 %"},
        FloatCase{"\"No. \"0", 42, "No. 42"}, FloatCase{"'#'0", 42, "#42"}, FloatCase{"0\";\"0", 5, "0;5"},
        // Scientific.
        FloatCase{"0.00E+00", 1234.5, "1.23E+03"}, FloatCase{"0.00E+00", 0.00012345, "1.23E-04"},
        FloatCase{"0.0E-0", 1234.5, "1.2E3"}, FloatCase{"0.00E+00", 0, "0.00E+00"},
        // The layout ends at the exponent: placeholders after it are text.
        FloatCase{"0E+#", 1234.5, "1E+3#"}, FloatCase{"0.00E+00 0.0#", 1234.5, "1.23E+03 0.0#"},
        FloatCase{"#E-0E+0", -0.5, "-5E-1E+0"}, FloatCase{"E+#0", 7, "E+1#0"}));

// In the pattern ',' and '.' keep their fixed roles whatever the settings say; the settings choose
// only the characters written out.
TEST(FormatFloat, UsesTheSettingsSeparators) {
  FormatSettings s;
  s.decimalSeparator = QLatin1Char(',');
  s.thousandSeparator = QLatin1Char('.');
  EXPECT_EQ(formatFloat(QStringLiteral("#,##0.00"), 1234567.891, s), QStringLiteral("1.234.567,89"));
  EXPECT_EQ(formatFloat(QStringLiteral("#,###"), 1234567, s), QStringLiteral("1.234.567"));
}

TEST(FormatFloat, FallsBackToTheGeneralFormWhereThePatternCannotServe) {
  const FormatSettings s;
  EXPECT_EQ(formatFloat(QString(), 1.5, s), QStringLiteral("1.5"));
  // The pattern "0" would need 21 digits here, so the general form with an exponent is expected
  // instead.
  EXPECT_EQ(formatFloat(QStringLiteral("0"), 1e20, s), QStringLiteral("1E20"));
  EXPECT_EQ(formatFloat(QStringLiteral("0"), std::numeric_limits<double>::quiet_NaN(), s), QStringLiteral("NAN"));
  // Infinity keeps its sign in the general form.
  EXPECT_EQ(formatFloat(QStringLiteral("0"), -INFINITY, s), QStringLiteral("-INF"));
}

struct GeneralCase {
  double value;
  const char* expected;
};

class FloatToStrTest : public ::testing::TestWithParam<GeneralCase> {};

TEST_P(FloatToStrTest, WritesFifteenSignificantDigits) {
  EXPECT_EQ(floatToStr(GetParam().value, FormatSettings{}), QString::fromUtf8(GetParam().expected));
}

// The sum 0.1 + 0.2 is held as about 0.30000000000000004, and fifteen digits bring it back to 0.3.
// 123456789012345 just fits those digits, while 1e15 needs a sixteenth and goes to exponent form.
// At the small end the change falls between 0.0001 and 0.00001.
INSTANTIATE_TEST_SUITE_P(GeneralForm, FloatToStrTest,
                         ::testing::Values(GeneralCase{0, "0"}, GeneralCase{1, "1"}, GeneralCase{-2.5, "-2.5"},
                                           GeneralCase{0.1 + 0.2, "0.3"}, GeneralCase{1.0 / 3, "0.333333333333333"},
                                           GeneralCase{1234567.0, "1234567"}, GeneralCase{100, "100"},
                                           GeneralCase{123456789012345.0, "123456789012345"}, GeneralCase{1e15, "1E15"},
                                           GeneralCase{0.0001, "0.0001"}, GeneralCase{0.00001, "1E-5"},
                                           GeneralCase{-1.5e-7, "-1.5E-7"}, GeneralCase{2.0 / 3, "0.666666666666667"}));

// The thousand separator is set so that grouping would show: a grouped result would read
// 1.234.567,25.
TEST(FloatToStr, UsesTheDecimalSeparatorWithoutGrouping) {
  FormatSettings s;
  s.decimalSeparator = QLatin1Char(',');
  s.thousandSeparator = QLatin1Char('.');
  EXPECT_EQ(floatToStr(1234567.25, s), QStringLiteral("1234567,25"));
}

}  // namespace
}  // namespace zentio::util
