/*
 * Checks the readers that turn text into dates, date-times, integers and floats, and the
 * conversion between date-times and serial day numbers. Each kind of text has a try form, which
 * returns an empty optional for text it refuses, and a form that raises EConvertError instead. The
 * value tables for dates and integers go through the try forms, and the error table goes through
 * the raising ones. Date order and separator come from a FormatSettings that each test builds for
 * itself, so no locale state is shared.
 */
#include "util/delphi_format.h"

#include "support/error_message.h"
#include "util/exceptions.h"

#include "platform/util/qt_print.h"

#include <gtest/gtest.h>

#include <functional>

namespace zentio::util {
namespace {

// Sets only the date order and the date separator; the other fields keep their defaults. The
// callers pass the same separator that the pattern uses.
FormatSettings settingsWith(const char* shortDateFormat, char dateSeparator) {
  FormatSettings s;
  s.shortDateFormat = QString::fromLatin1(shortDateFormat);
  s.dateSeparator = QLatin1Char(dateSeparator);
  return s;
}

struct DateCase {
  const char* shortDateFormat;
  char separator;
  const char* text;
  QDate expected;  // invalid: the text is not a date
};

// Must stay in the namespace of DateCase, where GoogleTest looks for it; otherwise a failure would
// not show the pattern and the text in this form.
void PrintTo(const DateCase& c, std::ostream* os) {
  *os << c.shortDateFormat << " reading '" << c.text << "'";
}

class StrToDateTest : public ::testing::TestWithParam<DateCase> {};

TEST_P(StrToDateTest, ReadsInTheShortDateOrder) {
  const DateCase& c = GetParam();
  const auto date = tryStrToDate(QString::fromLatin1(c.text), settingsWith(c.shortDateFormat, c.separator));
  // An invalid expected date turns the check round: the reader must then return nothing at all,
  // not an invalid QDate inside the optional.
  if (c.expected.isValid()) {
    // Stops the case here on an empty optional, because the next line dereferences it.
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(*date, c.expected);
  } else {
    // The streamed part is evaluated only when the check fails, which is when date holds a value,
    // so the dereference is valid there.
    EXPECT_FALSE(date.has_value()) << date->toString(Qt::ISODate).toStdString();
  }
}

// The same text "10/05/2024" is 10 May under dd/mm and 5 October under mm/dd. A month of 13 is
// refused, not swapped with the day. Blanks around the text and single digits are accepted: "
// 1/2/3 " under d/m/yy is 1 February 2003, the year 3 being below 50.
INSTANTIATE_TEST_SUITE_P(Orders, StrToDateTest,
                         ::testing::Values(DateCase{"dd/mm/yyyy", '/', "10/05/2024", QDate(2024, 5, 10)},
                                           DateCase{"mm/dd/yyyy", '/', "10/05/2024", QDate(2024, 10, 5)},
                                           DateCase{"yyyy/mm/dd", '/', "2024/05/10", QDate(2024, 5, 10)},
                                           DateCase{"dd-mm-yyyy", '-', "10-05-2024", QDate(2024, 5, 10)},
                                           DateCase{"yyyy-mm-dd", '-', "2024-05-01", QDate(2024, 5, 1)},
                                           DateCase{"d/m/yy", '/', " 1/2/3 ", QDate(2003, 2, 1)},
                                           // Two-digit years: below 50 this century, from 50 on the last.
                                           DateCase{"dd/mm/yy", '/', "31/12/49", QDate(2049, 12, 31)},
                                           DateCase{"dd/mm/yy", '/', "01/01/50", QDate(1950, 1, 1)},
                                           DateCase{"dd/mm/yyyy", '/', "29/02/2024", QDate(2024, 2, 29)},
                                           // Not dates: wrong separator, impossible day, trailing text, empty.
                                           DateCase{"dd/mm/yyyy", '/', "10-05-2024", QDate()},
                                           DateCase{"dd-mm-yyyy", '-', "10/05/2024", QDate()},
                                           DateCase{"dd/mm/yyyy", '/', "29/02/2023", QDate()},
                                           DateCase{"mm/dd/yyyy", '/', "13/05/2024", QDate()},
                                           DateCase{"dd/mm/yyyy", '/', "10/05/2024x", QDate()},
                                           DateCase{"dd/mm/yyyy", '/', "2024-05-01", QDate()},
                                           DateCase{"dd/mm/yyyy", '/', "", QDate()}));

TEST(StrToDate, DayAndMonthAloneTakeTheCurrentYear) {
  const auto date = tryStrToDate(QStringLiteral("10/05"), settingsWith("dd/mm/yyyy", '/'));
  ASSERT_TRUE(date.has_value());
  // The text names no year, so the expected one has to come from the clock.
  EXPECT_EQ(*date, QDate(QDate::currentDate().year(), 5, 10));
}

// With PM the hours 1 to 11 gain twelve, so 2:30:15 PM is 14:30:15, while 12 am is hour 0. The
// digits after the point in the seconds are milliseconds, and a date alone means midnight.
TEST(StrToDateTime, ReadsADateWithAnOptionalTime) {
  const FormatSettings s = settingsWith("dd/mm/yyyy", '/');
  EXPECT_EQ(strToDateTime(QStringLiteral("10/05/2024 14:30"), s), QDateTime(QDate(2024, 5, 10), QTime(14, 30)));
  EXPECT_EQ(strToDateTime(QStringLiteral("10/05/2024 2:30:15 PM"), s),
            QDateTime(QDate(2024, 5, 10), QTime(14, 30, 15)));
  EXPECT_EQ(strToDateTime(QStringLiteral("10/05/2024 12:00 am"), s), QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
  EXPECT_EQ(strToDateTime(QStringLiteral("10/05/2024 08:01:02.250"), s),
            QDateTime(QDate(2024, 5, 10), QTime(8, 1, 2, 250)));
  EXPECT_EQ(strToDateTime(QStringLiteral("10/05/2024"), s), QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
  // A time alone lies on the zero date.
  EXPECT_EQ(strToDateTime(QStringLiteral("07:45"), s), QDateTime(QDate(1899, 12, 30), QTime(7, 45)));
  // A bad time makes the whole text fail; the valid date before it is not returned by itself.
  EXPECT_FALSE(tryStrToDateTime(QStringLiteral("10/05/2024 25:00"), s).has_value());
  // Hour 13 is in range on a 24-hour clock but is refused together with a PM mark.
  EXPECT_FALSE(tryStrToDateTime(QStringLiteral("10/05/2024 13:00 PM"), s).has_value());
}

// Month 7 and day 4 are both possible months, so a mix-up of the order between writer and reader
// would give 7 April and not an error. The seconds are not zero, so leaving them out when writing
// would show too.
TEST(StrToDateTime, ReadsBackWhatItWrites) {
  FormatSettings s = settingsWith("mm-dd-yyyy", '-');
  const QDateTime value(QDate(1987, 7, 4), QTime(23, 59, 58));
  EXPECT_EQ(strToDateTime(dateTimeToStr(value, s), s), value);
  EXPECT_EQ(strToDate(dateToStr(value.date(), s), s), value.date());
}

// An expected nullopt means that the text must be refused.
struct IntCase {
  const char* text;
  std::optional<std::int64_t> expected;
};

class StrToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ReadsIntegers) {
  EXPECT_EQ(tryStrToInt64(QString::fromLatin1(GetParam().text)), GetParam().expected);
}

// Blanks are accepted before the number but not after it: "  12" is 12, "12 " is nothing. Both "$"
// and "0x" introduce hexadecimal digits. One step past INT64_MAX must give nothing and must not
// wrap round to a negative number.
INSTANTIATE_TEST_SUITE_P(
    Texts, StrToIntTest,
    ::testing::Values(IntCase{"0", 0}, IntCase{"42", 42}, IntCase{"-42", -42}, IntCase{"+7", 7}, IntCase{"  12", 12},
                      IntCase{"$FF", 255}, IntCase{"0x1f", 31}, IntCase{"9223372036854775807", INT64_MAX},
                      IntCase{"-9223372036854775808", INT64_MIN}, IntCase{"9223372036854775808", std::nullopt},
                      IntCase{"12 ", std::nullopt}, IntCase{"1.5", std::nullopt}, IntCase{"", std::nullopt},
                      IntCase{"-", std::nullopt}, IntCase{"abc", std::nullopt}, IntCase{"1,000", std::nullopt}));

TEST(StrToInt, KeepsToThirtyTwoBits) {
  EXPECT_EQ(tryStrToInt(QStringLiteral("2147483647")), 2147483647);
  EXPECT_EQ(tryStrToInt(QStringLiteral("-2147483648")), INT32_MIN);
  EXPECT_EQ(tryStrToInt(QStringLiteral("2147483648")), std::nullopt);
  // Hexadecimal text fills the 32 bits as a pattern: FFFFFFFF is 4294967295 unsigned, which reads
  // as -1 when signed. The decimal text 2147483648 above fits in 32 bits as well, yet is refused
  // for passing the signed maximum.
  EXPECT_EQ(tryStrToInt(QStringLiteral("$FFFFFFFF")), -1);
}

// Unlike the integer readers, this one accepts blanks after the number. Digits may be missing on
// one side of the separator but not on both.
TEST(StrToFloat, ReadsWithTheSettingsDecimalSeparator) {
  FormatSettings comma;
  comma.decimalSeparator = QLatin1Char(',');
  EXPECT_EQ(tryStrToFloat(QStringLiteral(" -12.5 "), FormatSettings{}), -12.5);
  EXPECT_EQ(tryStrToFloat(QStringLiteral("1,5e3"), comma), 1500.0);
  EXPECT_EQ(tryStrToFloat(QStringLiteral(".5"), FormatSettings{}), 0.5);
  EXPECT_EQ(tryStrToFloat(QStringLiteral("3."), FormatSettings{}), 3.0);
  // Once the separator is a comma, the point no longer counts as one, and thousands grouping is
  // refused under either setting checked here.
  EXPECT_EQ(tryStrToFloat(QStringLiteral("1.5"), comma), std::nullopt);
  EXPECT_EQ(tryStrToFloat(QStringLiteral("1,000.5"), FormatSettings{}), std::nullopt);
  EXPECT_EQ(tryStrToFloat(QStringLiteral("1e"), FormatSettings{}), std::nullopt);
  EXPECT_EQ(tryStrToFloat(QStringLiteral("."), FormatSettings{}), std::nullopt);
  // The exponent is beyond the range of a double, about 1.8e308, and the result is nothing instead
  // of infinity.
  EXPECT_EQ(tryStrToFloat(QStringLiteral("1e999"), FormatSettings{}), std::nullopt);
}

// A std::function lets one table hold calls to different readers; the name serves only to label
// the case in failure messages.
struct ErrorCase {
  const char* name;
  std::function<void()> convert;
  const char* message;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class ConversionErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ConversionErrorTest, RaisesTheSuiteMessage) {
  // The conversion is wrapped in a lambda so that it runs, and raises, inside errorMessage, which
  // hands back the text of the EConvertError.
  EXPECT_EQ(zentio::support::errorMessage<EConvertError>([&] { GetParam().convert(); }),
            QString::fromUtf8(GetParam().message));
}

// Each message quotes the refused text as it was given, even when it is empty. 31/02/2024 fails in
// either order of day and month, since there is neither a 31 February nor a month 31.
INSTANTIATE_TEST_SUITE_P(
    Messages, ConversionErrorTest,
    ::testing::Values(ErrorCase{"int", [] { strToInt(QStringLiteral("12a")); }, "'12a' no es un número entero válido"},
                      ErrorCase{"int64", [] { strToInt64(QStringLiteral("")); }, "'' no es un número entero válido"},
                      ErrorCase{"float", [] { strToFloat(QStringLiteral("1,5"), FormatSettings{}); },
                                "'1,5' no es un número válido"},
                      ErrorCase{"date", [] { strToDate(QStringLiteral("31/02/2024"), FormatSettings{}); },
                                "'31/02/2024' no es una fecha válida"},
                      ErrorCase{"datetime", [] { strToDateTime(QStringLiteral("hoy"), FormatSettings{}); },
                                "'hoy' no es una fecha y hora válida"}));

// The whole part counts days from 30 December 1899 and the fraction is the part of the day that
// has passed.
struct SerialCase {
  double serial;
  QDateTime value;
};

class SerialTest : public ::testing::TestWithParam<SerialCase> {};

TEST_P(SerialTest, ConvertsBothWays) {
  EXPECT_EQ(serialToDateTime(GetParam().serial), GetParam().value);
  // Allows a few units in the last place, because the fraction of a day is computed in floating
  // point; the date-time above must match exactly.
  EXPECT_DOUBLE_EQ(dateTimeToSerial(GetParam().value), GetParam().serial);
}

INSTANTIATE_TEST_SUITE_P(Days, SerialTest,
                         ::testing::Values(SerialCase{0.0, QDateTime(QDate(1899, 12, 30), QTime(0, 0))},
                                           SerialCase{1.5, QDateTime(QDate(1899, 12, 31), QTime(12, 0))},
                                           SerialCase{45292.75, QDateTime(QDate(2024, 1, 1), QTime(18, 0))},
                                           SerialCase{2.0, QDateTime(QDate(1900, 1, 1), QTime(0, 0))},
                                           // Before the zero date the fraction still runs forward within the day.
                                           SerialCase{-1.25, QDateTime(QDate(1899, 12, 29), QTime(6, 0))},
                                           SerialCase{-700000.5,
                                                      QDateTime(QDate(1899, 12, 30).addDays(-700000), QTime(12, 0))}));

TEST(Serial, KeepsMillisecondsAndCarriesARoundedMidnight) {
  const QDateTime precise(QDate(2024, 5, 10), QTime(8, 1, 2, 345));
  // Near 45422 neighbouring doubles lie less than a microsecond apart, so the milliseconds survive
  // provided that the way back rounds to the nearest one.
  EXPECT_EQ(serialToDateTime(dateTimeToSerial(precise)), precise);
  // The fraction falls about 0.009 ms short of a full day and rounds to 86400000 ms. QTime cannot
  // hold 24:00, so the day must move on from 10 to 11 May.
  EXPECT_EQ(serialToDateTime(45422.9999999999), QDateTime(QDate(2024, 5, 11), QTime(0, 0)));
  // An invalid date-time gives the same serial as the zero date, so the number alone cannot tell
  // the two apart.
  EXPECT_EQ(dateTimeToSerial(QDateTime()), 0.0);
}

}  // namespace
}  // namespace zentio::util
