#include "util/delphi_format.h"

#include "util/delphi_format_p.h"

#include <QLocale>

#include <cmath>

namespace zentio::util {

namespace detail {

QDate zeroDate() {
  return QDate(1899, 12, 30);
}

DecimalDigits toDecimalDigits(double value, int significant) {
  DecimalDigits result;
  result.negative = std::signbit(value);
  // "d.ddddde+XX": printf rounds the exact binary value correctly to the digits asked for.
  const QString text = QString::number(std::fabs(value), 'e', significant - 1);
  const qsizetype e = text.indexOf(QLatin1Char('e'));
  QString digits = text.left(e);
  digits.remove(QLatin1Char('.'));
  while (!digits.isEmpty() && digits.back() == QLatin1Char('0')) digits.chop(1);
  result.digits = digits;
  result.exponent = digits.isEmpty() ? 0 : text.mid(e + 1).toInt() + 1;
  return result;
}

namespace {

// Cuts the digits to `keep` and rounds half away from zero on the first digit dropped.
void roundAt(DecimalDigits& number, qsizetype keep) {
  if (number.isZero() || keep >= number.digits.size()) return;
  if (keep < 0) {
    number.digits.clear();
    number.exponent = 0;
    return;
  }
  const bool up = number.digits.at(keep) >= QLatin1Char('5');
  number.digits.truncate(keep);
  if (up) {
    qsizetype i = number.digits.size() - 1;
    while (i >= 0 && number.digits.at(i) == QLatin1Char('9')) {
      number.digits[i] = QLatin1Char('0');
      --i;
    }
    if (i >= 0) {
      number.digits[i] = QChar(number.digits.at(i).unicode() + 1);
    } else {
      number.digits.prepend(QLatin1Char('1'));
      ++number.exponent;
    }
  }
  while (!number.digits.isEmpty() && number.digits.back() == QLatin1Char('0')) number.digits.chop(1);
  if (number.digits.isEmpty()) number.exponent = 0;
}

}  // namespace

void roundToDecimals(DecimalDigits& number, int decimals) {
  roundAt(number, number.exponent + decimals);
}

void roundToSignificant(DecimalDigits& number, int count) {
  roundAt(number, count);
}

}  // namespace detail

FormatSettings& formatSettings() {
  static FormatSettings settings;
  return settings;
}

namespace {

// The first character of a Qt pattern that is neither a letter, a blank nor a quote: the separator it uses.
QChar separatorOf(const QString& qtPattern, QChar fallback) {
  for (const QChar c : qtPattern) {
    if (!c.isLetter() && c != QLatin1Char(' ') && c != QLatin1Char('\'') && c.category() != QChar::Other_Format)
      return c;
  }
  return fallback;
}

// Qt pattern letters (d M y h H m s z AP) to the suite's (d m y h n s z ampm); the separators become "/" and ":".
QString fromQtPattern(const QString& qt, QChar dateSeparator, QChar timeSeparator) {
  QString out;
  for (qsizetype i = 0; i < qt.size(); ++i) {
    const QChar c = qt.at(i);
    if (c == QLatin1Char('\'')) {
      QString literal;
      for (++i; i < qt.size(); ++i) {
        if (qt.at(i) == QLatin1Char('\'')) {
          if (i + 1 < qt.size() && qt.at(i + 1) == QLatin1Char('\'')) {
            literal += QLatin1Char('\'');
            ++i;
            continue;
          }
          break;
        }
        literal += qt.at(i);
      }
      out += QLatin1Char('"') + literal + QLatin1Char('"');
      continue;
    }
    switch (c.unicode()) {
      case 'd': out += QLatin1Char('d'); break;
      case 'M': out += QLatin1Char('m'); break;
      case 'y': out += QLatin1Char('y'); break;
      case 'h':
      case 'H': out += QLatin1Char('h'); break;
      case 'm': out += QLatin1Char('n'); break;
      case 's': out += QLatin1Char('s'); break;
      case 'z': out += QLatin1Char('z'); break;
      case 't': break;
      case 'A':
      case 'a':
        // The locale's own morning and afternoon texts, kept in the settings.
        if (i + 1 < qt.size() && (qt.at(i + 1) == QLatin1Char('P') || qt.at(i + 1) == QLatin1Char('p'))) ++i;
        out += QStringLiteral("ampm");
        break;
      default:
        if (c.category() == QChar::Other_Format) {
          // Direction marks only matter to the locale's own renderer.
        } else if (c == dateSeparator) {
          out += QLatin1Char('/');
        } else if (c == timeSeparator) {
          out += QLatin1Char(':');
        } else if (c.isLetter()) {
          out += QLatin1Char('"') + c + QLatin1Char('"');
        } else {
          out += c;
        }
    }
  }
  return out.trimmed();
}

// Dates are typed and read back in the short format, which therefore has to be all numbers: a locale whose short
// form names the month ("d MMM yyyy") gets the same order in digits.
QString numericShortDate(const QString& qtPattern, QChar& dateSeparator) {
  if (!qtPattern.contains(QStringLiteral("MMM"))) return fromQtPattern(qtPattern, dateSeparator, QChar());
  const qsizetype day = qtPattern.indexOf(QLatin1Char('d'));
  const qsizetype month = qtPattern.indexOf(QLatin1Char('M'));
  const qsizetype year = qtPattern.indexOf(QLatin1Char('y'));
  if (dateSeparator == QLatin1Char(',') || dateSeparator == QLatin1Char('\'')) dateSeparator = QLatin1Char('/');
  if (year >= 0 && year < day && year < month) return QStringLiteral("yyyy/mm/dd");
  if (month >= 0 && month < day) return QStringLiteral("mm/dd/yyyy");
  return QStringLiteral("dd/mm/yyyy");
}

// The suite writes dates in full: two-digit day and month and a four-digit year, in the locale's order.
QString fullNumericDate(const QString& qtPattern) {
  const qsizetype day = qtPattern.indexOf(QLatin1Char('d'));
  const qsizetype month = qtPattern.indexOf(QLatin1Char('M'));
  const qsizetype year = qtPattern.indexOf(QLatin1Char('y'));
  if (year >= 0 && (day < 0 || year < day) && (month < 0 || year < month)) return QStringLiteral("yyyy/mm/dd");
  if (month >= 0 && day >= 0 && month < day) return QStringLiteral("mm/dd/yyyy");
  return QStringLiteral("dd/mm/yyyy");
}

}  // namespace

FormatSettings localeFormatSettings() {
  return localeFormatSettings(QLocale::system());
}

FormatSettings regionalFormatSettings(const QLocale& locale) {
  FormatSettings s = localeFormatSettings(locale);
  s.shortDateFormat = fullNumericDate(locale.dateFormat(QLocale::ShortFormat));
  // Times on the 24-hour clock, as the suite stamps them: no morning or afternoon text to read or to fit.
  const FormatSettings suite;
  s.shortTimeFormat = suite.shortTimeFormat;
  s.longTimeFormat = suite.longTimeFormat;
  return s;
}

FormatSettings localeFormatSettings(const QLocale& locale) {
  FormatSettings s;
  const QString decimal = locale.decimalPoint();
  const QString group = locale.groupSeparator();
  if (!decimal.isEmpty()) s.decimalSeparator = decimal.at(0);
  if (!group.isEmpty()) s.thousandSeparator = group.at(0);
  const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  const QString longDate = locale.dateFormat(QLocale::LongFormat);
  const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
  const QString longTime = locale.timeFormat(QLocale::LongFormat);
  s.dateSeparator = separatorOf(shortDate, s.dateSeparator);
  s.timeSeparator = separatorOf(shortTime, s.timeSeparator);
  s.shortDateFormat = numericShortDate(shortDate, s.dateSeparator);
  s.longDateFormat = fromQtPattern(longDate, s.dateSeparator, s.timeSeparator);
  s.shortTimeFormat = fromQtPattern(shortTime, s.dateSeparator, s.timeSeparator);
  s.longTimeFormat = fromQtPattern(longTime, s.dateSeparator, s.timeSeparator);
  for (int m = 1; m <= 12; ++m) {
    s.shortMonthNames[m - 1] = locale.standaloneMonthName(m, QLocale::ShortFormat);
    s.longMonthNames[m - 1] = locale.standaloneMonthName(m, QLocale::LongFormat);
  }
  for (int d = 0; d < 7; ++d) {
    const int qtDay = d == 0 ? 7 : d;  // Qt counts from Monday = 1 to Sunday = 7
    s.shortDayNames[d] = locale.standaloneDayName(qtDay, QLocale::ShortFormat);
    s.longDayNames[d] = locale.standaloneDayName(qtDay, QLocale::LongFormat);
  }
  // Qt writes "AP" in capitals and "ap" as the locale spells it.
  const bool capitals = shortTime.contains(QLatin1Char('A')) || longTime.contains(QLatin1Char('A'));
  if (!locale.amText().isEmpty()) s.timeAMString = capitals ? locale.amText().toUpper() : locale.amText();
  if (!locale.pmText().isEmpty()) s.timePMString = capitals ? locale.pmText().toUpper() : locale.pmText();
  return s;
}

QString floatToStr(double value, const FormatSettings& settings) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  const detail::DecimalDigits number = detail::toDecimalDigits(value, 15);
  if (number.isZero()) return QStringLiteral("0");
  QString out;
  if (number.negative) out += QLatin1Char('-');
  const QString& d = number.digits;
  const int e = number.exponent;
  if (e > 15 || e < -3) {
    out += d.at(0);
    if (d.size() > 1) out += settings.decimalSeparator + d.mid(1);
    out += QLatin1Char('E') + QString::number(e - 1);
  } else if (e <= 0) {
    out += QLatin1Char('0') + settings.decimalSeparator + QString(-e, QLatin1Char('0')) + d;
  } else {
    out += d.left(e);
    if (d.size() < e) out += QString(e - d.size(), QLatin1Char('0'));
    if (d.size() > e) out += settings.decimalSeparator + d.mid(e);
  }
  return out;
}

QString formatDateTime(const QString& pattern, const QDateTime& value, const FormatSettings& settings) {
  if (!value.isValid()) return {};
  return detail::formatDateTimeParts(pattern, value.date(), value.time(), settings);
}

QString dateTimeToStr(const QDateTime& value, const FormatSettings& settings) {
  return formatDateTime(QStringLiteral("c"), value, settings);
}

QString dateToStr(const QDate& value, const FormatSettings& settings) {
  if (!value.isValid()) return {};
  return detail::formatDateTimeParts(settings.shortDateFormat, value, QTime(0, 0), settings);
}

QString timeToStr(const QTime& value, const FormatSettings& settings) {
  if (!value.isValid()) return {};
  return detail::formatDateTimeParts(settings.longTimeFormat, detail::zeroDate(), value, settings);
}

namespace {
constexpr double kMsecsPerDay = 86400000.0;
}

double dateTimeToSerial(const QDateTime& value) {
  if (!value.isValid()) return 0.0;
  const auto days = static_cast<double>(value.date().toJulianDay() - detail::zeroDate().toJulianDay());
  const double fraction = value.time().msecsSinceStartOfDay() / kMsecsPerDay;
  return days >= 0 ? days + fraction : days - fraction;
}

QDateTime serialToDateTime(double serial) {
  if (!std::isfinite(serial)) return {};
  const double whole = std::trunc(serial);
  auto msecs = std::llround(std::fabs(serial - whole) * kMsecsPerDay);
  auto days = static_cast<qint64>(whole);
  if (msecs >= static_cast<qint64>(kMsecsPerDay)) {
    msecs -= static_cast<qint64>(kMsecsPerDay);
    ++days;
  }
  const QDate date = detail::zeroDate().addDays(days);
  if (!date.isValid()) return {};
  return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

}  // namespace zentio::util
