#pragma once

// Number and date texts the way the suite writes and reads them: format patterns, the installation's short date
// format and separators, and the conversions that raise the suite's conversion errors.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QLocale;

namespace zentio::util {

struct FormatSettings {
  QChar decimalSeparator = QLatin1Char('.');
  QChar thousandSeparator = QLatin1Char(',');
  QChar dateSeparator = QLatin1Char('/');
  QChar timeSeparator = QLatin1Char(':');
  // Patterns in the suite's format letters (d, m, y, h, n, s; "/" and ":" stand for the separators).
  QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
  QString longDateFormat = QStringLiteral("dddd, d' de 'mmmm' de 'yyyy");
  QString shortTimeFormat = QStringLiteral("hh:nn");
  QString longTimeFormat = QStringLiteral("hh:nn:ss");
  // Names for mmm, mmmm, ddd and dddd; days start on Sunday, as the suite's runtime counts them.
  QStringList shortMonthNames = {QStringLiteral("ene"), QStringLiteral("feb"), QStringLiteral("mar"),
                                 QStringLiteral("abr"), QStringLiteral("may"), QStringLiteral("jun"),
                                 QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("sep"),
                                 QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dic")};
  QStringList longMonthNames = {QStringLiteral("enero"),   QStringLiteral("febrero"),   QStringLiteral("marzo"),
                                QStringLiteral("abril"),   QStringLiteral("mayo"),      QStringLiteral("junio"),
                                QStringLiteral("julio"),   QStringLiteral("agosto"),    QStringLiteral("septiembre"),
                                QStringLiteral("octubre"), QStringLiteral("noviembre"), QStringLiteral("diciembre")};
  QStringList shortDayNames = {QStringLiteral("dom"), QStringLiteral("lun"), QStringLiteral("mar"),
                               QStringLiteral("mié"), QStringLiteral("jue"), QStringLiteral("vie"),
                               QStringLiteral("sáb")};
  QStringList longDayNames = {QStringLiteral("domingo"),   QStringLiteral("lunes"),  QStringLiteral("martes"),
                              QStringLiteral("miércoles"), QStringLiteral("jueves"), QStringLiteral("viernes"),
                              QStringLiteral("sábado")};
  // Written for "ampm" and accepted when reading times (besides AM and PM).
  QString timeAMString = QStringLiteral("AM");
  QString timePMString = QStringLiteral("PM");
};

// The process-wide settings; the application object sets them from the system locale or the login answer.
FormatSettings& formatSettings();
// Settings taken from the system locale, or from the given one (separators, names and date order).
FormatSettings localeFormatSettings();
FormatSettings localeFormatSettings(const QLocale& locale);
// The suite's regional settings for a locale: its separators and names, dates written in full (dd/mm/yyyy in
// the locale's order of day, month and year), times on the 24-hour clock (hh:nn:ss).
FormatSettings regionalFormatSettings(const QLocale& locale);

// FormatFloat: patterns such as "#,###.##", "#,##0.", "0", "0.00", with ";" sections for negative and zero.
QString formatFloat(const QString& pattern, double value, const FormatSettings& settings = formatSettings());
// FormatDateTime: patterns such as "dd/mm/yyyy" or h"h":nn"m":ss"s"; quoted text is copied as it is. An invalid
// date-time gives an empty text.
QString formatDateTime(const QString& pattern, const QDateTime& value,
                       const FormatSettings& settings = formatSettings());

// FloatToStr: up to 15 significant digits, no thousands separator, the settings' decimal separator.
QString floatToStr(double value, const FormatSettings& settings = formatSettings());
// DateTimeToStr / DateToStr / TimeToStr with the short date and long time formats; a zero time is left out.
QString dateTimeToStr(const QDateTime& value, const FormatSettings& settings = formatSettings());
QString dateToStr(const QDate& value, const FormatSettings& settings = formatSettings());
QString timeToStr(const QTime& value, const FormatSettings& settings = formatSettings());

// Integers as the runtime reads them: leading blanks, a sign, decimal digits or hexadecimal after "$" or "0x".
std::optional<std::int64_t> tryStrToInt64(const QString& text);
std::optional<int> tryStrToInt(const QString& text);
std::optional<double> tryStrToFloat(const QString& text, const FormatSettings& settings = formatSettings());
// Reads a date (and optional time) written in the settings' short date format order with its date separator.
// A text holding only a time gives that time on the zero date (1899-12-30).
std::optional<QDateTime> tryStrToDateTime(const QString& text, const FormatSettings& settings = formatSettings());
std::optional<QDate> tryStrToDate(const QString& text, const FormatSettings& settings = formatSettings());

// The same conversions raising EConvertError with the suite's messages:
// "'x' is not a valid integer value", "'x' is not a valid floating point value", "'x' is not a valid date",
// "'x' is not a valid date and time".
std::int64_t strToInt64(const QString& text);
int strToInt(const QString& text);
double strToFloat(const QString& text, const FormatSettings& settings = formatSettings());
QDate strToDate(const QString& text, const FormatSettings& settings = formatSettings());
QDateTime strToDateTime(const QString& text, const FormatSettings& settings = formatSettings());

// Date-times as days since 1899-12-30 with the time as the fraction, the suite's stored form.
// Before the zero date the whole part counts days back while the fraction still runs forward in the day
// (-1.25 is 1899-12-29 06:00). An invalid date-time is 0.
double dateTimeToSerial(const QDateTime& value);
QDateTime serialToDateTime(double serial);

}  // namespace zentio::util
