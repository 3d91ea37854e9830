#pragma once

// Shared by the format and conversion files: a double as the runtime's decimal digit record, and formatting on
// plain date and time parts.

#include "util/delphi_format.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace zentio::util::detail {

// value = 0.d1d2d3... x 10^exponent; digits holds no trailing zeros and is empty for zero.
struct DecimalDigits {
  QString digits;
  int exponent = 0;
  bool negative = false;

  bool isZero() const { return digits.isEmpty(); }
};

// The digits of |value| (sign kept apart) rounded to the given number of significant digits.
DecimalDigits toDecimalDigits(double value, int significant = 15);
// Keeps `decimals` digits after the point, rounding half away from zero.
void roundToDecimals(DecimalDigits& number, int decimals);
// Keeps `count` significant digits, rounding half away from zero.
void roundToSignificant(DecimalDigits& number, int count);

// FormatDateTime on a wall-clock date and time, so that no time-zone rule can move a midnight.
QString formatDateTimeParts(const QString& pattern, QDate date, QTime time, const FormatSettings& settings);

// Day 0 of the serial form.
QDate zeroDate();

}  // namespace zentio::util::detail
