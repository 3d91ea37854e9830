// FormatDateTime: letters are read case-insensitively, a run of the same letter picks the form, and an "m" right
// after an "h" means minutes.

#include "util/delphi_format.h"

#include "util/delphi_format_p.h"

namespace zentio::util::detail {

namespace {

// The runtime lets c, ddddd, dddddd, t and tt nest this deep before it stops expanding them.
constexpr int kMaxNesting = 2;

// Shifts only ASCII a to z, so "m" (109) becomes "M" (77). Other characters, accented letters
// included, come back unchanged and reach the default branch of write, which copies them.
QChar upperAscii(QChar c) {
  return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c;
}

bool startsWithNoCase(const QString& text, qsizetype at, QLatin1String what) {
  return QStringView(text).mid(at).startsWith(what, Qt::CaseInsensitive);
}

// Fills with zeros on the left but cuts nothing: 7 at width 2 gives "07", while 2024 at width 2
// would stay whole. Callers must shorten a value first.
QString padded(int value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// A name list shorter than expected gives an empty text instead of a read out of range.
QString nameAt(const QStringList& names, qsizetype index) {
  return index >= 0 && index < names.size() ? names.at(index) : QString();
}

// Appends the expansion of a pattern to out_, which nested patterns share, so one instance serves
// one format call. It holds the settings by reference, so they must outlive it.
class DateTimeWriter {
 public:
  DateTimeWriter(QDate date, QTime time, const FormatSettings& settings)
      : date_(date), time_(time), settings_(settings) {}

  // Each case leaves in count how many characters the token used, and the loop moves on by that. A
  // run compares the exact character, so "Mm" is two tokens.
  void write(const QString& pattern, int depth) {
    // Starts afresh at each nesting level, so an hour in the outer pattern does not turn an "m"
    // inside a nested format into minutes.
    QChar lastToken = QLatin1Char(' ');
    qsizetype i = 0;
    while (i < pattern.size()) {
      const QChar starter = pattern.at(i);
      QChar token = upperAscii(starter);
      if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
        // Separators and quoted text leave lastToken alone, which is why "mm" in "hh:mm" means
        // minutes. The token then counts as N, so in "hh:mm mm" the last run is the month.
        if (token == QLatin1Char('M') && lastToken == QLatin1Char('H')) token = QLatin1Char('N');
        lastToken = token;
      }
      qsizetype count = 1;
      while (i + count < pattern.size() && pattern.at(i + count) == starter) ++count;
      switch (token.unicode()) {
        // For 2024, "y" and "yy" give "24", and three or more letters give "2024".
        case 'Y': out_ += count <= 2 ? padded(date_.year() % 100, 2) : padded(date_.year(), 4); break;
        case 'M': writeMonth(count); break;
        case 'D': writeDay(count, depth); break;
        case 'H': writeHour(pattern, i, count); break;
        case 'N': out_ += count == 1 ? QString::number(time_.minute()) : padded(time_.minute(), 2); break;
        case 'S': out_ += count == 1 ? QString::number(time_.second()) : padded(time_.second(), 2); break;
        case 'Z': out_ += count == 1 ? QString::number(time_.msec()) : padded(time_.msec(), 3); break;
        case 'T': nested(count == 1 ? settings_.shortTimeFormat : settings_.longTimeFormat, depth); break;
        case 'C':
          nested(settings_.shortDateFormat, depth);
          // Midnight writes the date alone. Milliseconds are not looked at, so 00:00:00.500 counts
          // as midnight here.
          if (time_.hour() != 0 || time_.minute() != 0 || time_.second() != 0) {
            out_ += QLatin1Char(' ');
            nested(settings_.longTimeFormat, depth);
          }
          break;
        // The marker length replaces the run length: "am/pm" is a run of one "a" but takes five
        // characters.
        case 'A': count = writeAmPm(pattern, i); break;
        case '/':
          count = 1;
          if (!settings_.dateSeparator.isNull()) out_ += settings_.dateSeparator;
          break;
        case ':':
          count = 1;
          if (!settings_.timeSeparator.isNull()) out_ += settings_.timeSeparator;
          break;
        case '"':
        case '\'': {
          const qsizetype close = pattern.indexOf(starter, i + 1);
          // An unclosed quote takes the rest of the pattern as text. The count then steps one past
          // the end, which ends the loop.
          const qsizetype end = close < 0 ? pattern.size() : close;
          out_ += pattern.mid(i + 1, end - i - 1);
          count = end - i + 1;
          break;
        }
        default: count = 1; out_ += starter;
      }
      i += count;
    }
  }

  QString result() const { return out_; }

 private:
  // Guards against settings that refer to themselves: a shortDateFormat holding "ddddd" is
  // expanded at depths 1 and 2 and then adds nothing, where it would otherwise recurse without
  // end.
  void nested(const QString& pattern, int depth) {
    if (depth < kMaxNesting) write(pattern, depth + 1);
  }

  void writeMonth(qsizetype count) {
    const int month = date_.month();
    if (count == 1) {
      out_ += QString::number(month);
    } else if (count == 2) {
      out_ += padded(month, 2);
    } else {
      out_ += nameAt(count == 3 ? settings_.shortMonthNames : settings_.longMonthNames, month - 1);
    }
  }

  void writeDay(qsizetype count, int depth) {
    // Qt numbers Monday 1 to Sunday 7, so the remainder gives Sunday 0 and Saturday 6, the index
    // used in the day name lists.
    const int weekday = date_.dayOfWeek() % 7;  // Sunday first
    switch (count) {
      case 1: out_ += QString::number(date_.day()); break;
      case 2: out_ += padded(date_.day(), 2); break;
      case 3: out_ += nameAt(settings_.shortDayNames, weekday); break;
      case 4: out_ += nameAt(settings_.longDayNames, weekday); break;
      case 5: nested(settings_.shortDateFormat, depth); break;
      default: nested(settings_.longDateFormat, depth);
    }
  }

  static bool isAmPmAt(const QString& pattern, qsizetype p) {
    return startsWithNoCase(pattern, p, QLatin1String("am/pm")) || startsWithNoCase(pattern, p, QLatin1String("a/p")) ||
           startsWithNoCase(pattern, p, QLatin1String("ampm"));
  }

  // The clock has twelve hours when an am/pm marker follows before the next hour letter, or, for the locales that
  // write the marker first, when one stands anywhere before the hour.
  static bool twelveHourClock(const QString& pattern, qsizetype hourAt, qsizetype from) {
    bool quoted = false;
    for (qsizetype p = 0; p < hourAt; ++p) {
      const QChar c = pattern.at(p);
      if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        quoted = !quoted;
      } else if (!quoted && isAmPmAt(pattern, p)) {
        return true;
      }
    }
    quoted = false;
    // The first unquoted "a" or "h" after the hour decides. "h:nn am/pm" finds its marker, while
    // in "h h am/pm" the first hour stops at the second and keeps 24 hours.
    for (qsizetype p = from; p < pattern.size(); ++p) {
      const QChar c = pattern.at(p);
      if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        quoted = !quoted;
      } else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A'))) {
        return isAmPmAt(pattern, p);
      } else if (!quoted && (c == QLatin1Char('h') || c == QLatin1Char('H'))) {
        return false;
      }
    }
    return false;
  }

  // Needs the whole pattern, not just its own run, to look for a marker. With one, 0 becomes 12,
  // 12 stays and 15 becomes 3.
  void writeHour(const QString& pattern, qsizetype at, qsizetype count) {
    int hour = time_.hour();
    if (twelveHourClock(pattern, at, at + count)) {
      if (hour == 0) {
        hour = 12;
      } else if (hour > 12) {
        hour -= 12;
      }
    }
    out_ += count == 1 ? QString::number(hour) : padded(hour, 2);
  }

  // Returns the characters consumed: am/pm and a/p copy the marker as written, ampm writes the settings' texts.
  qsizetype writeAmPm(const QString& pattern, qsizetype i) {
    const bool pm = time_.hour() >= 12;
    if (startsWithNoCase(pattern, i, QLatin1String("am/pm"))) {
      // "am" sits at offset 0 and "pm" at offset 3, so the case typed in the pattern survives:
      // "AM/PM" at 15:00 gives "PM".
      out_ += pattern.mid(pm ? i + 3 : i, 2);
      return 5;
    }
    if (startsWithNoCase(pattern, i, QLatin1String("a/p"))) {
      out_ += pattern.at(pm ? i + 2 : i);
      return 3;
    }
    if (startsWithNoCase(pattern, i, QLatin1String("ampm"))) {
      out_ += pm ? settings_.timePMString : settings_.timeAMString;
      return 4;
    }
    // An "a" that starts no marker is plain text, and only that one character is consumed.
    out_ += pattern.at(i);
    return 1;
  }

  QDate date_;
  QTime time_;
  const FormatSettings& settings_;
  QString out_;
};

}  // namespace

QString formatDateTimeParts(const QString& pattern, QDate date, QTime time, const FormatSettings& settings) {
  DateTimeWriter writer(date, time, settings);
  // An empty pattern is the 'c' form.
  writer.write(pattern.isEmpty() ? QStringLiteral("c") : pattern, 0);
  return writer.result();
}

}  // namespace zentio::util::detail
