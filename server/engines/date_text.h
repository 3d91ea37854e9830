#pragma once

// The engines' text forms of dates and times, read and written by hand: rows carry thousands of time stamps, and
// neither a locale nor a time zone is needed to read their digits.

#include <QDateTime>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zentio::server::detail {

// A date and time as its digits say, with no time zone.
struct WallClock {
  int year = 0;
  int month = 0;
  int day = 0;
  int msecsOfDay = 0;
};

// Reads "yyyy-MM-dd", "yyyy-MM-dd HH:mm[:ss[.fff...]]" (or with "T"), with a trailing zone offset ("+02",
// "-05:30", "+0100", "Z") dropped so the digits stay the wall clock, and a time of day alone ("HH:mm[:ss[.fff]]")
// on 1899-12-30. Fractions round to milliseconds; "24:00" is the next midnight. Nothing otherwise.
std::optional<WallClock> parseWallClock(std::string_view text);

// Milliseconds since 1970-01-01 00:00 counted from the calendar alone: the wire's form of a date and time.
std::int64_t wallClockMsecs(const WallClock& value);

// The value as a local date and time, as the rest of the server holds dates.
QDateTime localDateTime(const WallClock& value);

// "yyyy-MM-dd HH:mm:ss", with ".zzz" when there are milliseconds: the text both engines store.
QByteArray dateTimeText(const QDateTime& value);

}  // namespace zentio::server::detail
