#include "engines/engine_support_p.h"

#include "engines/date_text.h"

#include <QRegularExpression>

namespace zentio::server::detail {

std::vector<const Param*> bindOrder(const QStringList& slotNames, const std::vector<Param>& params,
                                    const QString& statement) {
  std::vector<const Param*> order;
  order.reserve(static_cast<size_t>(slotNames.size()));
  for (const QString& name : slotNames) {
    const Param* found = nullptr;
    for (const Param& p : params) {
      if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
        found = &p;
        break;
      }
    }
    if (!found) throw SqlError(QStringLiteral("No value for parameter :%1").arg(name), statement);
    order.push_back(found);
  }
  for (const Param& p : params) {
    if (!slotNames.contains(p.name.toUpper())) {
      throw SqlError(QStringLiteral("Unknown parameter %1: the statement has no :%1").arg(p.name), statement);
    }
  }
  return order;
}

db::Variant typedValue(const Param& param, const QString& statement) {
  const db::Variant& v = param.value;
  if (param.type == db::FieldType::Unknown || v.isEmptyOrNull()) return v;
  try {
    switch (param.type) {
      case db::FieldType::SmallInt: return v.toInt16();
      case db::FieldType::Integer: return v.toInt();
      case db::FieldType::LargeInt: return v.toInt64();
      case db::FieldType::Float:
      case db::FieldType::BCD: return v.toDouble();
      case db::FieldType::Currency: return v.toCurrency();
      case db::FieldType::Boolean: return v.toBool();
      case db::FieldType::Date:
      case db::FieldType::Time:
      case db::FieldType::DateTime:
        if (v.isText()) {
          const QDateTime parsed = parseDateTime(v.toString());
          if (!parsed.isValid()) break;
          return parsed;
        }
        return v.toDateTime();
      case db::FieldType::Blob:
      case db::FieldType::Graphic: return v.toBytes();
      default: return v.toString();
    }
  } catch (const std::exception&) {
  }
  // The value itself stays out of the message: errors reach the log.
  throw SqlError(QStringLiteral("Parameter %1: the value is not a valid %2")
                     .arg(param.name, QString::fromUtf8(db::fieldTypeName(param.type))),
                 statement);
}

QDateTime parseDateTime(const QString& text) {
  const std::optional<WallClock> value = parseWallClock(text.toStdString());
  return value ? localDateTime(*value) : QDateTime();
}

db::FieldType typeFromDeclaration(const QString& declared, int* size) {
  *size = 0;
  const QString d = declared.trimmed().toUpper();
  static const QRegularExpression lengthPattern(QStringLiteral("\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
  const QRegularExpressionMatch m = lengthPattern.match(d);
  const int first = m.hasMatch() ? m.captured(1).toInt() : 0;
  const int scale = m.hasMatch() && m.hasCaptured(2) ? m.captured(2).toInt() : 0;
  auto has = [&](const char* word) { return d.contains(QLatin1String(word)); };
  if (d.isEmpty()) return db::FieldType::Unknown;
  if (has("CHAR") || has("CLOB") || has("TEXT")) {
    if (!m.hasMatch()) return db::FieldType::Memo;
    *size = first;
    return d.startsWith(u"CHAR") || d.startsWith(u"NCHAR") ? db::FieldType::FixedChar : db::FieldType::String;
  }
  if (has("BOOL")) return db::FieldType::Boolean;
  if (has("SMALLINT") || has("TINYINT")) return db::FieldType::SmallInt;
  if (has("BIGINT")) return db::FieldType::LargeInt;
  if (has("INT")) return db::FieldType::Integer;
  if (has("NUMERIC") || has("DECIMAL") || has("NUMBER")) {
    if (!m.hasMatch() || scale > 0) return db::FieldType::Float;
    return first <= 4 ? db::FieldType::SmallInt : first <= 9 ? db::FieldType::Integer : db::FieldType::LargeInt;
  }
  if (has("REAL") || has("DOUB") || has("FLOA")) return db::FieldType::Float;
  if (has("MONEY")) return db::FieldType::Currency;
  if (has("TIMESTAMP") || has("DATETIME")) return db::FieldType::DateTime;
  if (has("DATE")) return db::FieldType::Date;
  if (has("TIME")) return db::FieldType::Time;
  if (has("BLOB") || has("BYTEA") || has("BINARY")) return db::FieldType::Blob;
  return db::FieldType::String;
}

}  // namespace zentio::server::detail
