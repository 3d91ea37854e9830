/*
 * Checks how Delphi-style date patterns become text. A table of patterns runs through
 * formatDateTime with default settings, and separate tests change the separators and the short
 * format to see that dateToStr, timeToStr and dateTimeToStr follow them. The last test takes its
 * settings from the system locale and sends dates to text and back, so it has to hold on any
 * machine.
 */
#include "util/delphi_format.h"

#include "platform/util/qt_print.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace zentio::util {
namespace {

struct DateTimeCase {
  const char* pattern;
  QDateTime value;
  const char* expected;
};

// Makes a failing case show its pattern instead of raw bytes. It must stay in the namespace of
// DateTimeCase, where the test library finds it by argument type.
void PrintTo(const DateTimeCase& c, std::ostream* os) {
  *os << c.pattern;
}

// Day, month, minute and second are single digits, so padded and unpadded forms differ: "dd" gives
// 05 and "d" gives 5, "zzz" gives 045 and "z" gives 45.
const QDateTime kAfternoon(QDate(2024, 3, 5), QTime(14, 7, 9, 45));  // a Tuesday
// Hour zero tests the twelve-hour clock, which must write 12:05 AM and not 0:05.
const QDateTime kMorning(QDate(2009, 11, 28), QTime(0, 5, 0));       // a Saturday
// With no time of day, "c" writes the date alone.
const QDateTime kMidnight(QDate(2024, 12, 31), QTime(0, 0));

class FormatDateTimeTest : public ::testing::TestWithParam<DateTimeCase> {};

TEST_P(FormatDateTimeTest, WritesThePattern) {
  const DateTimeCase& c = GetParam();
  // Default settings are passed explicitly, so the Spanish names and the separators do not depend
  // on the machine.
  EXPECT_EQ(formatDateTime(QString::fromUtf8(c.pattern), c.value, FormatSettings{}), QString::fromUtf8(c.expected));
}

// In "mm hh:mm" the first pair is the month, 03, and the second the minute, 07. In "ampm h" the
// marker precedes the hour and still turns 14 into 2.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDateTimeTest,
    ::testing::Values(
        DateTimeCase{"dd/mm/yyyy", kAfternoon, "05/03/2024"}, DateTimeCase{"d/m/yy", kAfternoon, "5/3/24"},
        DateTimeCase{"yyyy/mm/dd", kMorning, "2009/11/28"}, DateTimeCase{"DD-MM-YYYY", kAfternoon, "05-03-2024"},
        DateTimeCase{"ddd dddd", kAfternoon, "mar martes"}, DateTimeCase{"mmm mmmm", kMorning, "nov noviembre"},
        DateTimeCase{"hh:nn:ss", kAfternoon, "14:07:09"}, DateTimeCase{"h:n:s", kMorning, "0:5:0"},
        DateTimeCase{"hh:nn:ss.zzz", kAfternoon, "14:07:09.045"}, DateTimeCase{"s.z", kAfternoon, "9.45"},
        // "m" right after an hour is the minute.
        DateTimeCase{"hh:mm", kAfternoon, "14:07"}, DateTimeCase{"mm hh:mm", kAfternoon, "03 14:07"},
        // Quoted text is copied as it is, letters and separators included.
        DateTimeCase{"h\"h\":nn\"m\":ss\"s\"", QDateTime(QDate(2024, 1, 1), QTime(1, 5, 9)), "1h:05m:09s"},
        DateTimeCase{"d' de 'mmmm' de 'yyyy", kAfternoon, "5 de marzo de 2024"},
        DateTimeCase{"\"dd/mm\" dd", kAfternoon, "dd/mm 05"},
        // Twelve-hour clock.
        DateTimeCase{"h:nn am/pm", kAfternoon, "2:07 pm"}, DateTimeCase{"hh:nn AM/PM", kMorning, "12:05 AM"},
        DateTimeCase{"h a/p", kAfternoon, "2 p"}, DateTimeCase{"h ampm", kMorning, "12 AM"},
        DateTimeCase{"ampm h", kAfternoon, "PM 2"},
        // The settings' own formats.
        DateTimeCase{"c", kAfternoon, "05/03/2024 14:07:09"}, DateTimeCase{"c", kMidnight, "31/12/2024"},
        DateTimeCase{"ddddd", kAfternoon, "05/03/2024"}, DateTimeCase{"t", kAfternoon, "14:07"},
        DateTimeCase{"tt", kAfternoon, "14:07:09"}, DateTimeCase{"dddddd", kAfternoon, "martes, 5 de marzo de 2024"}));

TEST(FormatDateTime, SlashAndColonStandForTheSettingsSeparators) {
  FormatSettings s;
  s.dateSeparator = QLatin1Char('-');
  s.timeSeparator = QLatin1Char('.');
  // The pattern keeps its slash and colon; the settings replace them on output, so 14:07 is
  // written 14.07.
  EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), kAfternoon, s), QStringLiteral("05-03-2024 14.07"));
  EXPECT_EQ(dateTimeToStr(kAfternoon, s), QStringLiteral("05-03-2024 14.07.09"));
}

TEST(FormatDateTime, ShortcutsFollowTheSettings) {
  FormatSettings s;
  s.shortDateFormat = QStringLiteral("mm/dd/yy");
  EXPECT_EQ(dateToStr(kAfternoon.date(), s), QStringLiteral("03/05/24"));
  EXPECT_EQ(timeToStr(kAfternoon.time(), s), QStringLiteral("14:07:09"));
  // Midnight drops the time here too, leaving "12/31/24".
  EXPECT_EQ(dateTimeToStr(kMidnight, s), QStringLiteral("12/31/24"));
}

TEST(FormatDateTime, InvalidValuesGiveEmptyText) {
  EXPECT_EQ(formatDateTime(QStringLiteral("dd/mm/yyyy"), QDateTime(), FormatSettings{}), QString());
  EXPECT_EQ(dateToStr(QDate(), FormatSettings{}), QString());
}

// Whatever the machine's locale, the settings taken from it write dates as the locale does (in digits when the
// locale names the month) and read them back.
TEST(LocaleFormatSettings, WriteAndReadDatesAsTheSystemLocale) {
  const FormatSettings s = localeFormatSettings();
  const QLocale locale = QLocale::system();
  // Direct comparison makes sense only if the locale writes the month in digits and uses the
  // digits 0 to 9; the reading back below is checked either way.
  const bool comparable = !locale.dateFormat(QLocale::ShortFormat).contains(QStringLiteral("MMM")) &&
                          locale.zeroDigit() == QStringLiteral("0");
  // If the locale shortens years to two digits, "99" must come back as 1999 and "31" as 2031.
  for (const QDate date : {QDate(2024, 3, 5), QDate(1999, 12, 31), QDate(2031, 11, 28)}) {
    const QString text = dateToStr(date, s);
    if (comparable) {
      EXPECT_EQ(text, locale.toString(date, QLocale::ShortFormat));
    }
    const auto back = tryStrToDate(text, s);
    // Stops before an empty result is dereferenced, and shows the text and format that failed.
    ASSERT_TRUE(back.has_value()) << text.toStdString() << " with " << s.shortDateFormat.toStdString();
    EXPECT_EQ(*back, date);
  }
  const QTime time(14, 7, 9);
  if (locale.zeroDigit() == QStringLiteral("0")) {
    EXPECT_EQ(formatDateTime(s.shortTimeFormat, QDateTime(QDate(2024, 3, 5), time), s),
              locale.toString(time, QLocale::ShortFormat));
  }
  EXPECT_EQ(s.decimalSeparator, locale.decimalPoint().at(0));
}

}  // namespace
}  // namespace zentio::util
