/*
 * Converts values between JSON and Variant for command arguments, deltas and printed results.
 * Plain JSON covers the common kinds; objects with a key such as "int16", "date" or "items" name
 * the others, and arrays are converted by recursion in both directions. The two directions are not
 * exact opposites: a date is written as a bare ISO string, which reads back as text, and a
 * currency amount as a plain number.
 */
#include "json_values.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <stdexcept>

namespace zentioctl {

using zentio::db::Variant;

namespace {

// A whole number in [lowest, end); a missing value is 0, anything else is refused.
std::int64_t whole(const QJsonValue& value, double lowest, double end) {
  if (value.isUndefined()) return 0;
  // The fallback of 0.5 is not whole, so a value that is no number could not pass the floor test
  // either. The upper end is exclusive because it can then be an exact double: for int16 it is
  // 32768, so 32767 passes and 32768 is refused.
  const double d = value.toDouble(0.5);
  if (!value.isDouble() || std::floor(d) != d || d < lowest || d >= end)
    throw std::invalid_argument("not a whole number in range: " +
                                QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString());
  return static_cast<std::int64_t>(d);
}

}  // namespace

Variant variantFromJson(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null: return Variant::null();
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::Double: {
      const double d = value.toDouble();
      // The limit lies just under 2^53, below which a double holds each whole number exactly. So 5
      // becomes 32-bit, 3000000000 becomes 64-bit, and 2.5 or 1e16 stays a double. JSON does not
      // set 5.0 apart from 5, so both are whole.
      if (std::floor(d) == d && std::abs(d) < 9.0e15) {
        const auto whole = static_cast<std::int64_t>(d);
        if (whole >= INT32_MIN && whole <= INT32_MAX) return static_cast<std::int32_t>(whole);
        return whole;
      }
      return d;
    }
    case QJsonValue::String: return value.toString();
    case QJsonValue::Array: {
      std::vector<Variant> items;
      for (const auto& v : value.toArray()) items.push_back(variantFromJson(v));
      return Variant::arrayOf(std::move(items));
    }
    case QJsonValue::Object: {
      // The keys are tested in this order and the first one present decides; others in the same
      // object are ignored, except "lowBound" beside "items". An object with none of them is
      // refused.
      const QJsonObject o = value.toObject();
      if (o.contains(u"int16")) return static_cast<std::int16_t>(whole(o.value(u"int16"), INT16_MIN, INT16_MAX + 1.0));
      // JSON numbers are doubles: 2^63 is the first one past the 64-bit range, -2^63 itself still fits.
      if (o.contains(u"int64")) return whole(o.value(u"int64"), -9223372036854775808.0, 9223372036854775808.0);
      if (o.contains(u"currency")) {
        // Ten-thousandths in 64 bits.
        const double units = o.value(u"currency").toDouble() * 10000.0;
        // An amount of 12.5 is 125000 units. The test is phrased as "not inside the range" so that
        // NaN, for which each comparison is false, would be refused as well.
        if (!(units >= -9223372036854775808.0 && units < 9223372036854775808.0))
          throw std::invalid_argument("a currency value out of range");
        return zentio::db::Currency::fromDouble(o.value(u"currency").toDouble());
      }
      if (o.contains(u"date")) {
        const QDateTime dt = QDateTime::fromString(o.value(u"date").toString(), Qt::ISODateWithMs);
        if (!dt.isValid()) throw std::invalid_argument("not an ISO date: " + o.value(u"date").toString().toStdString());
        return dt;
      }
      if (o.contains(u"bytes")) return QByteArray::fromBase64(o.value(u"bytes").toString().toLatin1());
      if (o.contains(u"empty")) return Variant();
      if (o.contains(u"items")) {
        const QJsonArray items = o.value(u"items").toArray();
        const auto low = static_cast<int>(whole(o.value(u"lowBound"), INT32_MIN, INT32_MAX + 1.0));
        // Computed in 64 bits so that the sum cannot overflow before it is checked. A low bound of
        // 1 with three items gives 3; no items at 0 gives -1, the bounds of an empty array.
        const std::int64_t high = std::int64_t{low} + items.size() - 1;
        if (high > INT32_MAX || high < INT32_MIN)
          throw std::invalid_argument("an array's bounds do not fit in 32 bits");
        Variant array = Variant::array(low, static_cast<int>(high));
        for (int i = 0; i < items.size(); ++i) array.setAt(low + i, variantFromJson(items.at(i)));
        return array;
      }
      throw std::invalid_argument("unknown value object: " +
                                  QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString());
    }
    case QJsonValue::Undefined: break;
  }
  return Variant();
}

// The text is wrapped in brackets so that a bare value parses: 12 becomes a number, true a
// boolean, and "12" in quotes stays text. What does not parse, such as abc, is taken as text, and
// so is what yields other than one element: 1,2 would be two and an empty argument none.
Variant variantFromArgument(const QString& text) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]", &error);
  if (error.error != QJsonParseError::NoError || doc.array().size() != 1) return text;
  return variantFromJson(doc.array().at(0));
}

QJsonValue variantToJson(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Empty: return QJsonObject{{QStringLiteral("empty"), true}};
    case Variant::Kind::Null: return QJsonValue::Null;
    case Variant::Kind::Bool: return v.toBool();
    case Variant::Kind::Int16:
    case Variant::Kind::Int32: return v.toInt();
    case Variant::Kind::Int64: return static_cast<double>(v.toInt64());
    case Variant::Kind::Double:
    case Variant::Kind::Currency: return v.toDouble();
    case Variant::Kind::Text: return v.toString();
    case Variant::Kind::DateTime: return v.toDateTime().toString(Qt::ISODateWithMs);
    case Variant::Kind::Bytes:
      return QJsonObject{{QStringLiteral("bytes"), QString::fromLatin1(v.toBytes().toBase64())}};
    case Variant::Kind::Array: {
      QJsonArray items;
      for (int k = 0; k < v.count(); ++k) items.append(variantToJson(v.at(v.lowBound() + k)));
      // An array starting at 0 is written as a plain list. Any other lower bound is kept in an
      // object that variantFromJson reads back: 7 and 8 from position 1 give lowBound 1 and items
      // [7,8].
      if (v.lowBound() == 0) return items;
      return QJsonObject{{QStringLiteral("lowBound"), v.lowBound()}, {QStringLiteral("items"), items}};
    }
  }
  return QJsonValue::Null;
}

}  // namespace zentioctl
