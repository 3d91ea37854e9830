#include "engines/date_text.h"

namespace zentio::server::detail {

namespace {

constexpr int kMsecsPerDay = 86400000;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The ASCII punctuation (not symbols such as "+") the ISO reader has always taken between the parts of a date.
bool isSeparator(char c) {
  return c != '$' && c != '+' && c != '<' && c != '=' && c != '>' && c != '^' && c != '`' && c != '|' && c != '~' &&
         ((c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') || (c >= '{' && c <= '~'));
}

bool isSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Two digits at `at`, or -1.
int twoDigits(std::string_view s, std::size_t at) {
  if (at + 2 > s.size() || !isDigit(s[at]) || !isDigit(s[at + 1])) return -1;
  return (s[at] - '0') * 10 + (s[at + 1] - '0');
}

bool isLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

bool readDate(std::string_view s, WallClock* out) {
  if (s.size() != 10 || !isSeparator(s[4]) || !isSeparator(s[7])) return false;
  const int high = twoDigits(s, 0), low = twoDigits(s, 2), month = twoDigits(s, 5), day = twoDigits(s, 8);
  if (high < 0 || low < 0 || month < 1 || month > 12 || day < 1) return false;
  const int year = high * 100 + low;
  if (year < 1 || day > daysInMonth(year, month)) return false;
  out->year = year;
  out->month = month;
  out->day = day;
  return true;
}

// "HH:mm[:ss[.fff...]]" into milliseconds of the day, rounded half up; 86,400,000 when the rounding or "24:00"
// reaches the next midnight.
bool readTime(std::string_view s, int* msecsOfDay) {
  const int hour = twoDigits(s, 0), minute = twoDigits(s, 3);
  if (hour < 0 || minute < 0 || s.size() < 5 || s[2] != ':' || minute > 59) return false;
  int second = 0, msecs = 0;
  if (s.size() > 5) {
    second = twoDigits(s, 6);
    if (s[5] != ':' || second < 0 || second > 59) return false;
    if (s.size() > 8) {
      if (s[8] != '.' && s[8] != ',') return false;
      const std::string_view fraction = s.substr(9);
      // More digits than any engine writes and than the reader has ever taken.
      if (fraction.empty() || fraction.size() > 18) return false;
      for (char c : fraction)
        if (!isDigit(c)) return false;
      for (std::size_t i = 0; i < 3; ++i) msecs = msecs * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
      if (fraction.size() > 3 && fraction[3] >= '5') ++msecs;
    }
  } else if (s.size() != 5) {
    return false;
  }
  if (hour == 24) {
    if (minute != 0 || second != 0 || msecs != 0) return false;
    *msecsOfDay = kMsecsPerDay;
    return true;
  }
  if (hour > 23) return false;
  *msecsOfDay = ((hour * 60 + minute) * 60 + second) * 1000 + msecs;
  return true;
}

// A trailing "Z", "+HH", "+HH:MM" or "+HHMM" (or with "-"), as PostgreSQL writes a time zone: dropped.
std::string_view withoutZone(std::string_view s) {
  if (!s.empty() && s.back() == 'Z') return s.substr(0, s.size() - 1);
  const std::size_t sign = s.find_last_of("+-");
  if (sign == std::string_view::npos) return s;
  const std::string_view zone = s.substr(sign + 1);
  const bool valid = (zone.size() == 2 && twoDigits(zone, 0) >= 0) ||
                     (zone.size() == 4 && twoDigits(zone, 0) >= 0 && twoDigits(zone, 2) >= 0) ||
                     (zone.size() == 5 && zone[2] == ':' && twoDigits(zone, 0) >= 0 && twoDigits(zone, 3) >= 0);
  // Anything else after a sign is no time of day: the caller refuses it.
  return valid ? s.substr(0, sign) : std::string_view();
}

void nextDay(WallClock* value) {
  if (++value->day <= daysInMonth(value->year, value->month)) return;
  value->day = 1;
  if (++value->month <= 12) return;
  value->month = 1;
  ++value->year;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromEpoch(int year, int month, int day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

void putDigits(char* at, int value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    at[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

std::optional<WallClock> parseWallClock(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  WallClock value;
  if (text.size() >= 3 && text[2] == ':') {
    // A time of day alone, on the day the suite's dates count from.
    int msecs = 0;
    if (!readTime(text, &msecs)) return std::nullopt;
    value.year = 1899;
    value.month = 12;
    value.day = 30;
    // "24:00" is midnight, and a rounding past the last millisecond stays in the day.
    value.msecsOfDay = msecs == kMsecsPerDay ? (text[0] == '2' && text[1] == '4' ? 0 : kMsecsPerDay - 1) : msecs;
    return value;
  }
  if (text.size() < 10 || !readDate(text.substr(0, 10), &value)) return std::nullopt;
  if (text.size() == 10) return value;
  if (text[10] != ' ' && text[10] != 'T') return std::nullopt;
  const std::string_view time = withoutZone(text.substr(11));
  int msecs = 0;
  if (time.empty() || !readTime(time, &msecs)) return std::nullopt;
  if (msecs == kMsecsPerDay) {
    nextDay(&value);
    msecs = 0;
  }
  value.msecsOfDay = msecs;
  return value;
}

std::int64_t wallClockMsecs(const WallClock& value) {
  return daysFromEpoch(value.year, value.month, value.day) * kMsecsPerDay + value.msecsOfDay;
}

QDateTime localDateTime(const WallClock& value) {
  return QDateTime(QDate(value.year, value.month, value.day), QTime::fromMSecsSinceStartOfDay(value.msecsOfDay));
}

QByteArray dateTimeText(const QDateTime& value) {
  if (!value.isValid()) return {};
  const QDate date = value.date();
  const QTime time = value.time();
  if (date.year() < 1 || date.year() > 9999) {
    const QString format =
        time.msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return value.toString(format).toUtf8();
  }
  char text[24] = "0000-00-00 00:00:00.000";
  putDigits(text, date.year(), 4);
  putDigits(text + 5, date.month(), 2);
  putDigits(text + 8, date.day(), 2);
  putDigits(text + 11, time.hour(), 2);
  putDigits(text + 14, time.minute(), 2);
  putDigits(text + 17, time.second(), 2);
  if (!time.msec()) return QByteArray(text, 19);
  putDigits(text + 20, time.msec(), 3);
  return QByteArray(text, 23);
}

}  // namespace zentio::server::detail
