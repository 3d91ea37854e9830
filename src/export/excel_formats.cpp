/*
 * Chooses a spreadsheet format code for a column. columnFormat branches on the field type and
 * prefers the field's own display format where the type allows it, falling back to a default. Date
 * and time patterns pass through spreadsheetDateFormat, while number formats are returned as they
 * are.
 */
#include "export/excel_formats.h"

#include "util/delphi_format.h"

#include <QLocale>

namespace zentio::exporting {

namespace {

QString zeros(int count) {
  return QString(count, QLatin1Char('0'));
}

QString decimalFormat() {
  return QStringLiteral("#,##0.") + zeros(kCurrencyDecimals);
}

}  // namespace

// The name is compared whole, but the label only has to contain the word, with or without the
// accent, so "No. Identificación" also matches.
bool isIdentificationField(const db::Field& field) {
  const QString name = field.fieldName().toUpper();
  if (name == u"COD_EMPL" || name == u"COD_RESP" || name == u"COD_FREP") return true;
  const QString label = field.displayLabel().toUpper();
  return label.contains(QStringLiteral("IDENTIFICACIÓN")) || label.contains(QStringLiteral("IDENTIFICACION"));
}

// For "dd/mm/yyyy hh:nn ampm" the suffix is cut first, leaving "dd/mm/yyyy hh:nn", then n becomes
// m and the result is "dd/mm/yyyy hh:mm AM/PM". Cutting it first keeps its letters out of the
// translation below.
QString spreadsheetDateFormat(const QString& pattern) {
  QString source = pattern.trimmed();
  bool ampm = false;
  for (const QString& suffix : {QStringLiteral("AM/PM"), QStringLiteral("AMPM")}) {
    if (source.endsWith(suffix, Qt::CaseInsensitive)) {
      source.chop(suffix.size());
      source = source.trimmed();
      ampm = true;
      break;
    }
  }
  QString out;
  out.reserve(source.size() + 6);
  bool quoted = false;
  for (const QChar c : source) {
    // Either quote mark opens or closes a literal and is written as a double quote. Text between
    // them is copied unchanged, so an n in a quoted word does not turn into m.
    if (c == u'"' || c == u'\'') {
      quoted = !quoted;
      out += QLatin1Char('"');
      continue;
    }
    if (quoted) {
      out += c;
      continue;
    }
    switch (c.toLower().unicode()) {
      // Months and minutes share the letter m in the result; the spreadsheet reads it as minutes
      // next to hours or seconds.
      case u'n': out += QLatin1Char('m'); break;  // the suite's minutes
      case u'h': out += QLatin1Char('h'); break;
      case u's': out += QLatin1Char('s'); break;
      case u'y': out += QLatin1Char('y'); break;
      case u'm': out += QLatin1Char('m'); break;
      case u'd': out += QLatin1Char('d'); break;
      case u'/': out += QLatin1Char('/'); break;
      case u':': out += QLatin1Char(':'); break;
      default: out += c;
    }
  }
  if (ampm) out += QStringLiteral(" AM/PM");
  return out;
}

QString columnFormat(const db::Field& field, bool firstRecordHasTime) {
  const QString display = field.displayFormat().trimmed();
  const util::FormatSettings& settings = util::formatSettings();
  switch (field.dataType()) {
    case db::FieldType::String:
    case db::FieldType::FixedChar:
    case db::FieldType::WideString:
    case db::FieldType::Memo:
    case db::FieldType::FmtMemo: return QStringLiteral("@");
    case db::FieldType::Float:
    case db::FieldType::Currency:
    case db::FieldType::BCD:
      // Tested before the currency case, so an identification number stored as currency gets
      // neither symbol nor grouping.
      if (isIdentificationField(field)) return display.isEmpty() ? QStringLiteral("0") : display;
      if (field.dataType() == db::FieldType::Currency) {
        // The display format is ignored here. The symbol is quoted so that its letters are not
        // read as format codes: "$" gives "$" #,##0.00 with the quotes included.
        return QLatin1Char('"') + QLocale().currencySymbol() + QStringLiteral("\" ") + decimalFormat();
      }
      return display.isEmpty() ? decimalFormat() : display;
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt: return display.isEmpty() ? QStringLiteral("0") : display;
    case db::FieldType::Date: return spreadsheetDateFormat(display.isEmpty() ? settings.shortDateFormat : display);
    case db::FieldType::Time: return spreadsheetDateFormat(display.isEmpty() ? settings.shortTimeFormat : display);
    case db::FieldType::DateTime:
      if (!display.isEmpty()) return spreadsheetDateFormat(display);
      return spreadsheetDateFormat(firstRecordHasTime
                                       ? settings.shortDateFormat + QLatin1Char(' ') + settings.shortTimeFormat
                                       : settings.shortDateFormat);
    default: return {};
  }
}

}  // namespace zentio::exporting
