// FormatFloat: the pattern is walked once; digit placeholders take the rounded digits, everything else is copied.

#include "util/delphi_format.h"

#include "util/delphi_format_p.h"

#include <QStringList>

#include <cmath>

namespace zentio::util {

namespace {

bool isQuote(QChar c) {
  return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Up to three sections (positive; negative; zero), a ";" inside quotes does not split.
QStringList splitSections(const QString& pattern) {
  // The result holds at least one section, even for an empty pattern, so the caller can read index
  // 0 without a check. Quotes stay in the sections because scan and SectionWriter interpret them
  // again.
  QStringList sections;
  QString current;
  QChar quote;
  for (const QChar c : pattern) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (isQuote(c)) {
      // Only the same character closes a quote, so an apostrophe inside double quotes is text.
      quote = c;
    } else if (c == QLatin1Char(';') && sections.size() < 2) {
      // Once two sections are stored, a further ";" no longer splits and stays in the third
      // section as text.
      sections << current;
      current.clear();
      continue;
    }
    current += c;
  }
  sections << current;
  return sections;
}

// An "E" counts as an exponent only with a sign right after it, so the "E" in "0 EUR" is copied as
// text.
bool isExponentAt(const QString& section, qsizetype i) {
  const QChar c = section.at(i);
  if (c != QLatin1Char('E') && c != QLatin1Char('e')) return false;
  return i + 1 < section.size() && (section.at(i + 1) == QLatin1Char('+') || section.at(i + 1) == QLatin1Char('-'));
}

// What scan learns about a section before any digit is written. For "#,##0.00" it holds 4 integer
// placeholders, at least 1 integer digit, 2 decimals at most and at least, and thousands set.
struct Layout {
  int integerPlaceholders = 0;
  int minIntegerDigits = 0;
  int maxDecimals = 0;
  int minDecimals = 0;
  bool thousands = false;
  bool scientific = false;
  int exponentDigits = 0;
};

// Must treat quotes, points and exponents the same way as SectionWriter::write, since the writer
// places its digits by the counts made here.
Layout scan(const QString& section) {
  Layout layout;
  int firstZero = -1;
  bool afterPoint = false;
  for (qsizetype i = 0; i < section.size(); ++i) {
    const QChar c = section.at(i);
    if (isQuote(c)) {
      const qsizetype close = section.indexOf(c, i + 1);
      i = close < 0 ? section.size() : close;
    } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
      if (afterPoint) {
        ++layout.maxDecimals;
        // The last "0" after the point sets the minimum, so "0.0#" demands one decimal and allows
        // two.
        if (c == QLatin1Char('0')) layout.minDecimals = layout.maxDecimals;
      } else {
        // From the first "0" on, every integer place must be filled, even by a later "#": "#0#"
        // has firstZero 1 and 3 places, so at least 2 digits.
        if (c == QLatin1Char('0') && firstZero < 0) firstZero = layout.integerPlaceholders;
        ++layout.integerPlaceholders;
      }
    } else if (c == QLatin1Char('.')) {
      afterPoint = true;
    } else if (c == QLatin1Char(',')) {
      layout.thousands = true;
    } else if (isExponentAt(section, i)) {
      layout.scientific = true;
      i += 2;
      while (i < section.size() && section.at(i) == QLatin1Char('0')) {
        ++layout.exponentDigits;
        ++i;
      }
      --i;
      // Digits after the exponent are text, as in the runtime.
      layout.minIntegerDigits = firstZero < 0 ? 0 : layout.integerPlaceholders - firstZero;
      return layout;
    }
  }
  layout.minIntegerDigits = firstZero < 0 ? 0 : layout.integerPlaceholders - firstZero;
  return layout;
}

// One number laid out in one section.
class SectionWriter {
 public:
  // Prepares the integer and fraction digits and the exponent, which write then hands out to the
  // placeholders. Section, layout and settings are kept by reference and must outlive the writer.
  SectionWriter(const QString& section, const Layout& layout, const detail::DecimalDigits& number,
                const FormatSettings& settings)
      : section_(section), layout_(layout), settings_(settings) {
    const QString& d = number.digits;
    // In scientific form the mantissa keeps exactly the integer placeholders; in fixed form all integer digits.
    const int integerCount =
        layout.scientific ? (number.isZero() ? 0 : layout.integerPlaceholders) : std::max(0, number.exponent);
    // Digits come without trailing zeros, so missing places are filled: 1200 arrives as "12" with
    // exponent 4 and becomes "1200".
    for (int k = 0; k < integerCount; ++k) integer_ += k < d.size() ? d.at(k) : QLatin1Char('0');
    if (integer_.size() < layout.minIntegerDigits)
      integer_.prepend(QString(layout.minIntegerDigits - integer_.size(), QLatin1Char('0')));
    const int fractionStart = layout.scientific ? integerCount : number.exponent;
    for (int k = 0; k < layout.maxDecimals; ++k) {
      const int index = fractionStart + k;
      // A negative index stands for a zero right after the point: 0.05 has digits "5" and exponent
      // -1, so two decimals read indexes -1 and 0 and give "05".
      fraction_ += index >= 0 && index < d.size() ? d.at(index) : QLatin1Char('0');
    }
    while (fraction_.size() > layout.minDecimals && fraction_.back() == QLatin1Char('0')) fraction_.chop(1);
    // The mantissa takes integerPlaceholders digits before the point, so the exponent shrinks by
    // as many: 1234.5 in "0.00E+00" has exponent 4 and one placeholder, and comes out as
    // "1.23E+03".
    exponent_ = number.isZero() ? 0 : number.exponent - layout.integerPlaceholders;
  }

  QString write() {
    bool afterPoint = false;
    bool afterExponent = false;
    for (qsizetype i = 0; i < section_.size(); ++i) {
      const QChar c = section_.at(i);
      // The layout ends at the exponent: what follows is text, placeholders included, as any other character.
      if (afterExponent && !isQuote(c)) {  // NOLINT(bugprone-branch-clone)
        out_ += c;
      } else if (isQuote(c)) {
        const qsizetype close = section_.indexOf(c, i + 1);
        const qsizetype end = close < 0 ? section_.size() : close;
        out_ += section_.mid(i + 1, end - i - 1);
        i = end;
      } else if ((c == QLatin1Char('0') || c == QLatin1Char('#')) && !afterPoint) {
        integerPlaceholder();
      } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
        fractionPlaceholder();
      } else if (c == QLatin1Char('.')) {
        // A pattern such as ".00" has no integer placeholder to trigger the digits, so they are
        // written at the point: 12.5 gives "12.50".
        if (!afterPoint && layout_.integerPlaceholders == 0) writeIntegerDigits(0, integer_.size());
        afterPoint = true;
      } else if (c == QLatin1Char(',')) {
        // Only marks the thousands grouping.
      } else if (layout_.scientific && isExponentAt(section_, i)) {
        i = writeExponent(i);
        afterExponent = true;
      } else {
        out_ += c;
      }
    }
    return out_;
  }

 private:
  void writeIntegerDigits(qsizetype from, qsizetype to) {
    for (qsizetype k = from; k < to; ++k) {
      out_ += integer_.at(k);
      // A separator follows a digit when a multiple of three digits remains to its right, never
      // after the last one: 1234567 gets one after 1 and one after 4.
      const qsizetype fromRight = integer_.size() - 1 - k;
      if (layout_.thousands && !layout_.scientific && fromRight > 0 && fromRight % 3 == 0)
        out_ += settings_.thousandSeparator;
    }
  }

  void integerPlaceholder() {
    // Positive when the number has more digits than places, negative when it has fewer. 1234 in
    // "0" has extra 3, so the first placeholder writes "123" and then "4". 5 in "###" has extra
    // -2, so the first two write nothing.
    const qsizetype extra = integer_.size() - layout_.integerPlaceholders;
    // The first placeholder takes every digit the pattern has no place for.
    if (integerSeen_ == 0 && extra > 0) writeIntegerDigits(0, extra);
    const qsizetype index = extra + integerSeen_;
    if (index >= 0 && index < integer_.size()) writeIntegerDigits(index, index + 1);
    ++integerSeen_;
  }

  // Trailing zeros beyond the minimum were already cut, so later placeholders may find no digit
  // and write nothing: 1.5 in "0.0##" gives "1.5".
  void fractionPlaceholder() {
    if (fractionSeen_ < fraction_.size()) {
      // The separator appears only with a digit after it: "#,##0." writes whole numbers.
      if (fractionSeen_ == 0) out_ += settings_.decimalSeparator;
      out_ += fraction_.at(fractionSeen_);
    }
    ++fractionSeen_;
  }

  qsizetype writeExponent(qsizetype i) {
    out_ += section_.at(i);
    const bool alwaysSign = section_.at(i + 1) == QLatin1Char('+');
    if (exponent_ < 0) {
      out_ += QLatin1Char('-');
    } else if (alwaysSign) {
      out_ += QLatin1Char('+');
    }
    QString digits = QString::number(std::abs(exponent_));
    // At most four places are padded, though every zero after the sign is consumed from the
    // pattern.
    const int wanted = std::min(layout_.exponentDigits, 4);
    if (digits.size() < wanted) digits.prepend(QString(wanted - digits.size(), QLatin1Char('0')));
    out_ += digits;
    i += 2;
    while (i < section_.size() && section_.at(i) == QLatin1Char('0')) ++i;
    // Points at the last character used, because the loop in write adds one.
    return i - 1;
  }

  const QString& section_;
  const Layout& layout_;
  const FormatSettings& settings_;
  QString integer_;
  QString fraction_;
  int exponent_ = 0;
  QString out_;
  int integerSeen_ = 0;
  int fractionSeen_ = 0;
};

detail::DecimalDigits rounded(double value, const Layout& layout) {
  if (layout.scientific) {
    // Reducing to 15 significant digits first hides the binary error: 1.005 is stored slightly
    // below its decimal value, but becomes exactly 1.005 here and rounds to 1.01 at two decimals.
    detail::DecimalDigits number = detail::toDecimalDigits(value, 15);
    // A mantissa has as many significant digits as it has places, so "0.00E+00" keeps three. The
    // lower bound of 1 covers a section with no placeholder.
    roundToSignificant(number, std::max(1, layout.integerPlaceholders + layout.maxDecimals));
    return number;
  }
  detail::DecimalDigits number = detail::toDecimalDigits(value, 15);
  roundToDecimals(number, layout.maxDecimals);
  return number;
}

}  // namespace

// Picks the section by sign, rounds by that section's layout, and only then decides whether the
// value counts as zero.
QString formatFloat(const QString& pattern, double value, const FormatSettings& settings) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
  const QStringList sections = splitSections(pattern);
  // An empty negative section falls back to the first one, which then gets a minus sign. A filled
  // one brings its own marking: -5 in "0;(0)" gives "(5)".
  int index = value < 0 && sections.size() > 1 && !sections.at(1).isEmpty() ? 1 : 0;
  if (sections.at(index).isEmpty()) return floatToStr(value, settings);
  Layout layout = scan(sections.at(index));
  // Beyond 18 integer digits the runtime gives up on the pattern and writes the general form.
  if (!layout.scientific && std::fabs(value) >= 1e18) return floatToStr(value, settings);
  detail::DecimalDigits number = rounded(value, layout);
  // Tested after rounding, so 0.04 in "0.0;-0.0;nil" gives "nil". The third section has its own
  // layout, hence the new scan and the digits of a plain 0.
  if (number.isZero() && sections.size() > 2 && !sections.at(2).isEmpty()) {
    index = 2;
    layout = scan(sections.at(2));
    number = rounded(0.0, layout);
  }
  QString out;
  // A value that rounds to zero shows no sign.
  if (index == 0 && value < 0 && !number.isZero()) out += QLatin1Char('-');
  out += SectionWriter(sections.at(index), layout, number, settings).write();
  return out;
}

}  // namespace zentio::util
