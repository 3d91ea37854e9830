// Reading numbers and dates from text the way the runtime's StrToInt, StrToFloat, StrToDate and StrToDateTime do.

#include "util/delphi_format.h"
#include "util/messages.h"

#include "util/delphi_format_p.h"
#include "util/exceptions.h"

#include <cmath>
#include <limits>

namespace zentio::util {

namespace {

// Only the space counts as blank; a tab makes the text unreadable.
bool isBlank(QChar c) {
  return c == QLatin1Char(' ');
}

bool isDigit(QChar c) {
  return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hexValue(QChar c) {
  if (isDigit(c)) return c.unicode() - '0';
  if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
  if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
  return -1;
}

// Integer text: leading blanks, an optional sign, then decimal digits or hexadecimal after "$", "0x" or "x". Decimal
// values must fit the signed range; hexadecimal ones may use all the bits (as the runtime, "$FFFFFFFF" is -1 in 32
// bits).
std::optional<std::int64_t> parseInteger(const QString& text, int bits) {
  // Order matters: blanks, then sign, then hexadecimal prefix, so "-$10" reads as -16 and "$-10"
  // fails.
  qsizetype i = 0;
  while (i < text.size() && isBlank(text.at(i))) ++i;
  bool negative = false;
  if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  bool hex = false;
  if (i < text.size() &&
      (text.at(i) == QLatin1Char('$') || text.at(i) == QLatin1Char('x') || text.at(i) == QLatin1Char('X'))) {
    hex = true;
    ++i;
  } else if (i + 1 < text.size() && text.at(i) == QLatin1Char('0') &&
             (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  // Nothing left after the sign or prefix, as in "", "-" or "$", is not a number.
  if (i >= text.size()) return std::nullopt;
  const std::uint64_t unsignedMax = bits == 64 ? std::numeric_limits<std::uint64_t>::max() : 0xFFFFFFFFull;
  // Half the unsigned range: 2147483647 for 32 bits.
  const std::uint64_t signedMax = unsignedMax >> 1;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? hexValue(text.at(i)) : (isDigit(text.at(i)) ? text.at(i).unicode() - '0' : -1);
    // Trailing blanks end up here too, so "12 " is refused.
    if (digit < 0) return std::nullopt;
    const unsigned base = hex ? 16 : 10;
    // Checked before multiplying, so value cannot wrap. In 32 bits 429496729 accepts a further 5,
    // as (4294967295 - 5) / 10 is 429496729, but refuses a 6, where the limit drops to 429496728.
    if (value > (unsignedMax - static_cast<unsigned>(digit)) / base) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
  }
  // The negative side reaches one further: "-2147483648" passes in 32 bits and "2147483648" does
  // not.
  if (!hex && value > signedMax + (negative ? 1 : 0)) return std::nullopt;
  std::int64_t result;
  if (hex && value > signedMax) {
    // Wraps into the negative half of the type, as the runtime's hexadecimal reading does.
    result = bits == 64 ? static_cast<std::int64_t>(value)
                        : static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
  } else if (negative && value == signedMax + 1) {
    // This magnitude has no positive counterpart in the signed type, so the minimum is returned
    // directly instead of being negated.
    result = bits == 64 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int32_t>::min();
    return result;
  } else {
    result = static_cast<std::int64_t>(value);
  }
  return negative ? -result : result;
}

// A cursor over a date or time text; every scan skips the blanks before what it reads.
class Scanner {
 public:
  explicit Scanner(const QString& text) : text_(text) {}

  void skipBlanks() {
    while (pos_ < text_.size() && isBlank(text_.at(pos_))) ++pos_;
  }

  bool atEnd() const { return pos_ >= text_.size(); }

  // Up to the runtime's limit of a four-digit number; `length` counts the digits read.
  bool number(int& value, int& length) {
    skipBlanks();
    const qsizetype start = pos_;
    value = 0;
    while (pos_ < text_.size() && isDigit(text_.at(pos_)) && value < 1000) {
      value = value * 10 + (text_.at(pos_).unicode() - '0');
      ++pos_;
    }
    length = static_cast<int>(pos_ - start);
    return length > 0;
  }

  // Consumes the character only on a match, but the blanks before it are skipped either way.
  bool character(QChar c) {
    skipBlanks();
    if (pos_ < text_.size() && text_.at(pos_) == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool word(const QString& w) {
    // An empty text would match everywhere, so a setting without an AM or PM text would otherwise
    // count as found.
    if (w.isEmpty()) return false;
    skipBlanks();
    if (QStringView(text_).mid(pos_).startsWith(w, Qt::CaseInsensitive)) {
      pos_ += w.size();
      return true;
    }
    return false;
  }

  // Lets tryStrToDateTime read the text again as a time after the attempt at a date has moved the
  // cursor.
  void rewind() { pos_ = 0; }

 private:
  const QString& text_;
  qsizetype pos_ = 0;
};

// The order in which the numbers of a date are read, chosen by dateOrder.
enum class DateOrder { DMY, MDY, YMD };

// Only the first of d, m or y in the short date format decides the order, as in the runtime.
DateOrder dateOrder(const QString& shortDateFormat) {
  // Quoted text is skipped so that its letters do not decide: in "'day' mm/dd" the order comes
  // from the "m". A format with none of the three letters falls back to day first.
  QChar quote;
  for (const QChar c : shortDateFormat) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      continue;
    }
    switch (c.toLower().unicode()) {
      case 'd': return DateOrder::DMY;
      case 'm': return DateOrder::MDY;
      case 'y': return DateOrder::YMD;
      default: break;
    }
  }
  return DateOrder::DMY;
}

// Two-digit years: below 50 they fall in this century, from 50 on in the last one.
int windowed(int year, int length) {
  // The number of digits typed counts, not the value: "49" gives 2049, "50" gives 1950, and "0049"
  // stays year 49.
  if (length > 2) return year;
  return year < 50 ? 2000 + year : 1900 + year;
}

// On failure the cursor stays where reading stopped, so a caller who wants to try something else
// must rewind.
std::optional<QDate> scanDate(Scanner& s, const FormatSettings& settings) {
  int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
  if (!s.number(n1, l1) || !s.character(settings.dateSeparator) || !s.number(n2, l2)) return std::nullopt;
  const DateOrder order = dateOrder(settings.shortDateFormat);
  int year = 0, month = 0, day = 0;
  if (s.character(settings.dateSeparator)) {
    if (!s.number(n3, l3)) return std::nullopt;
    switch (order) {
      case DateOrder::MDY: year = windowed(n3, l3), month = n1, day = n2; break;
      case DateOrder::DMY: year = windowed(n3, l3), month = n2, day = n1; break;
      case DateOrder::YMD: year = windowed(n1, l1), month = n2, day = n3; break;
    }
  } else {
    // Day and month only: the current year.
    year = QDate::currentDate().year();
    // With two numbers, only the day-first order puts the day first; the year-first order reads
    // month and then day.
    if (order == DateOrder::DMY) {
      day = n1, month = n2;
    } else {
      month = n1, day = n2;
    }
  }
  // One point after the date is optional and dropped. Skipping the blanks behind it lets the
  // caller's atEnd test accept trailing spaces.
  s.character(QLatin1Char('.'));
  s.skipBlanks();
  if (year < 1 || year > 9999) return std::nullopt;
  // QDate checks the month lengths and leap years, so 30 February is refused here.
  const QDate date(year, month, day);
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<QTime> scanTime(Scanner& s, const FormatSettings& settings) {
  // Consumes a marker if there is one and returns the hours to add, or -1 for none. The settings'
  // texts are tried before the plain AM and PM.
  auto meridian = [&]() -> int {
    if (s.word(settings.timeAMString) || s.word(QStringLiteral("AM"))) return 0;
    if (s.word(settings.timePMString) || s.word(QStringLiteral("PM"))) return 12;
    return -1;
  };
  // The marker may stand before the time or after it; the second look below happens only if the
  // first found none.
  int baseHour = meridian();
  int hour = 0, minute = 0, second = 0, msec = 0, length = 0;
  if (!s.number(hour, length)) return std::nullopt;
  // Minutes and seconds are optional, so "14" is 14:00 and "3 PM" is 15:00, but a separator must
  // be followed by a number.
  if (s.character(settings.timeSeparator)) {
    if (!s.number(minute, length)) return std::nullopt;
    if (s.character(settings.timeSeparator)) {
      if (!s.number(second, length)) return std::nullopt;
      if (s.character(settings.decimalSeparator) && !s.number(msec, length)) return std::nullopt;
    }
  }
  if (baseHour < 0) baseHour = meridian();
  if (baseHour >= 0) {
    // With a marker the hour must be 1 to 12. Twelve counts as 0 before the offset is added, so 12
    // AM is 0 and 12 PM is 12.
    if (hour == 0 || hour > 12) return std::nullopt;
    if (hour == 12) hour = 0;
    hour += baseHour;
  }
  s.skipBlanks();
  // Only upper limits are needed, as Scanner::number reads no sign.
  if (hour > 23 || minute > 59 || second > 59 || msec > 999) return std::nullopt;
  return QTime(hour, minute, second, msec);
}

}  // namespace

std::optional<std::int64_t> tryStrToInt64(const QString& text) {
  return parseInteger(text, 64);
}

// The width changes what hexadecimal text means: "$FFFFFFFF" is -1 here and 4294967295 in
// tryStrToInt64.
std::optional<int> tryStrToInt(const QString& text) {
  const auto value = parseInteger(text, 32);
  if (!value) return std::nullopt;
  return static_cast<int>(*value);
}

// Copies the text into plain piece by piece and refuses what does not fit. Thousands separators
// are not accepted, while trailing blanks are, unlike in parseInteger.
std::optional<double> tryStrToFloat(const QString& text, const FormatSettings& settings) {
  // Rewritten in the C form for the standard reader; only the settings' decimal separator is a point.
  QByteArray plain;
  qsizetype i = 0;
  while (i < text.size() && isBlank(text.at(i))) ++i;
  if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
    plain += text.at(i).toLatin1();
    ++i;
  }
  int mantissaDigits = 0;
  for (; i < text.size() && isDigit(text.at(i)); ++i, ++mantissaDigits) plain += text.at(i).toLatin1();
  if (i < text.size() && text.at(i) == settings.decimalSeparator) {
    plain += '.';
    for (++i; i < text.size() && isDigit(text.at(i)); ++i, ++mantissaDigits) plain += text.at(i).toLatin1();
  }
  // Counts digits on both sides of the separator, so ".5" passes and a lone separator does not.
  if (mantissaDigits == 0) return std::nullopt;
  if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
    plain += 'e';
    ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
      plain += text.at(i).toLatin1();
      ++i;
    }
    int exponentDigits = 0;
    for (; i < text.size() && isDigit(text.at(i)); ++i, ++exponentDigits) plain += text.at(i).toLatin1();
    // An "e" needs at least one digit after it, so "1e" and "1e+" are refused.
    if (exponentDigits == 0) return std::nullopt;
  }
  while (i < text.size() && isBlank(text.at(i))) ++i;
  // Leftover text ends up here, such as the "." in "1.5" when the decimal separator is a comma.
  if (i != text.size()) return std::nullopt;
  bool ok = false;
  const double value = QString::fromLatin1(plain).toDouble(&ok);
  // Well-formed text can still be too large for a double: "1e999" is refused instead of becoming
  // infinity.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<QDate> tryStrToDate(const QString& text, const FormatSettings& settings) {
  Scanner s(text);
  const auto date = scanDate(s, settings);
  // A valid date followed by more text, such as a time, is refused here; tryStrToDateTime accepts
  // it.
  if (!date || !s.atEnd()) return std::nullopt;
  return date;
}

std::optional<QDateTime> tryStrToDateTime(const QString& text, const FormatSettings& settings) {
  Scanner s(text);
  // A text that starts with a valid date is committed to that reading: if the rest is no time, the
  // whole text fails and is not tried as a time alone.
  if (const auto date = scanDate(s, settings)) {
    if (s.atEnd()) return QDateTime(*date, QTime(0, 0));
    const auto time = scanTime(s, settings);
    if (time && s.atEnd()) return QDateTime(*date, *time);
    return std::nullopt;
  }
  // Reached for "12:30" when the date separator is "/": the date attempt has already consumed the
  // 12, so reading restarts at the beginning. The time is then placed on day 0.
  s.rewind();
  const auto time = scanTime(s, settings);
  if (time && s.atEnd()) return QDateTime(detail::zeroDate(), *time);
  return std::nullopt;
}

// This and the functions below turn an empty result of their try counterpart into an EConvertError
// that quotes the text. Use the try form where bad input is expected.
std::int64_t strToInt64(const QString& text) {
  if (const auto value = tryStrToInt64(text)) return *value;
  throw EConvertError(messages::invalidInteger(text));
}

int strToInt(const QString& text) {
  if (const auto value = tryStrToInt(text)) return *value;
  throw EConvertError(messages::invalidInteger(text));
}

double strToFloat(const QString& text, const FormatSettings& settings) {
  if (const auto value = tryStrToFloat(text, settings)) return *value;
  throw EConvertError(messages::invalidFloat(text));
}

QDate strToDate(const QString& text, const FormatSettings& settings) {
  if (const auto value = tryStrToDate(text, settings)) return *value;
  throw EConvertError(messages::invalidDate(text));
}

QDateTime strToDateTime(const QString& text, const FormatSettings& settings) {
  if (const auto value = tryStrToDateTime(text, settings)) return *value;
  throw EConvertError(messages::invalidDateTime(text));
}

}  // namespace zentio::util
