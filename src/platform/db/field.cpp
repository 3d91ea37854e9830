/*
 * Gives one dataset column its typed, textual and formatted reads and its writes. A field holds no
 * record data: reads go through the dataset's current record, and writes pass through coerce
 * before the dataset stores them. Text input takes one step more, from setText through parseText
 * to setValue, while text output runs through formatValue and then the OnGetText handler. While
 * validating_ is set, value() and the reads built on it answer validatingValue_ instead of the
 * record.
 */
#include "db/field.h"

#include "db/dataset.h"
#include "db/db_errors.h"
#include "util/delphi_format.h"
#include "util/exceptions.h"
#include "util/messages.h"

#include <cmath>
#include <limits>

namespace zentio::db {

// Keeps a reference to the dataset, which must outlive the field, but does not add the field to
// it.
Field::Field(DataSet& dataSet, QString fieldName, FieldType type, int size, FieldKind kind)
    : dataSet_(dataSet), fieldName_(std::move(fieldName)), type_(type), size_(size), kind_(kind) {}

// Searches by address, so the result follows the dataset's present field order and is -1 for a
// field it does not hold.
int Field::index() const {
  for (int i = 0; i < dataSet_.fieldCount(); ++i)
    if (&dataSet_.field(i) == this) return i;
  return -1;
}

// A positive explicit width wins; otherwise the type decides. A String of size 30 gives 30, and
// one of size 0 gives 20.
int Field::displayWidth() const {
  if (displayWidth_ > 0) return displayWidth_;
  switch (type_) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString: return size_ > 0 ? size_ : 20;
    case FieldType::SmallInt: return 6;
    case FieldType::Integer: return 11;
    case FieldType::LargeInt: return 15;
    case FieldType::Boolean: return 5;
    case FieldType::Date:
    case FieldType::Time: return 10;
    case FieldType::DateTime: return 18;
    default: return 10;  // Float, Currency, BCD and the rest
  }
}

bool Field::isNumeric() const {
  switch (type_) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: return true;
    default: return false;
  }
}

// Memo types count both as text here and as blobs in isBlob, so the two tests do not exclude each
// other.
bool Field::isText() const {
  switch (type_) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString:
    case FieldType::Memo:
    case FieldType::FmtMemo: return true;
    default: return false;
  }
}

bool Field::isDateTime() const {
  return type_ == FieldType::Date || type_ == FieldType::Time || type_ == FieldType::DateTime;
}

bool Field::isBlob() const {
  return type_ == FieldType::Blob || type_ == FieldType::Graphic || type_ == FieldType::Memo ||
         type_ == FieldType::FmtMemo;
}

Variant Field::value() const {
  if (validating_) return validatingValue_;
  Variant v = dataSet_.fieldData(*this);
  // Folding an empty variant into null here lets callers of value() test isNull() alone.
  if (v.isEmpty()) return Variant::null();
  return v;
}

bool Field::isNull() const {
  return value().isEmptyOrNull();
}

// Goes straight to the stored record, past validatingValue_.
Variant Field::oldValue() const {
  return dataSet_.storedFieldData(*this);
}

void Field::setValue(const Variant& value) {
  dataSet_.setFieldData(*this, coerce(value));
}

// Brings a value to the field's own type before it is stored. Null and empty come first, so no
// conversion below sees them.
Variant Field::coerce(const Variant& value) const {
  if (value.isEmptyOrNull()) return Variant::null();
  switch (type_) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::WideString: {
      QString text = value.toString();
      // Overlong text is cut without an error: with size 5, "ABCDEFG" becomes "ABCDE". Size 0
      // means no limit.
      if (size_ > 0 && text.size() > size_) text.truncate(size_);
      return text;
    }
    case FieldType::Memo:
    case FieldType::FmtMemo:
      return value.kind() == Variant::Kind::Bytes ? QString::fromUtf8(value.toBytes()) : value.toString();
    case FieldType::SmallInt: return value.toInt16();
    case FieldType::Integer: return value.toInt();
    case FieldType::LargeInt: return value.toInt64();
    case FieldType::Float:
    case FieldType::BCD: return value.toDouble();
    case FieldType::Currency: return value.toCurrency();
    case FieldType::Boolean: return value.toBool();
    // Date and Time share one date-time representation, so the unused half is pinned: midnight for
    // a date, 1899-12-30 for a time. Equal dates or times then stay equal whatever the other half
    // of the input held.
    case FieldType::Date: return Variant(QDateTime(value.toDateTime().date(), QTime(0, 0)));
    case FieldType::Time: return Variant(QDateTime(QDate(1899, 12, 30), value.toDateTime().time()));
    case FieldType::DateTime: return value.toDateTime();
    case FieldType::Blob:
    case FieldType::Graphic:
      return value.kind() == Variant::Kind::Text ? Variant(value.toString().toUtf8()) : Variant(value.toBytes());
    case FieldType::Unknown: return value;
  }
  return value;
}

Variant Field::parseText(const QString& text) const {
  const QString t = text.trimmed();
  // Text fields take the input untrimmed, and blank input stays text rather than becoming null as
  // it does for other types.
  if (isText()) return text;
  if (t.isEmpty()) return Variant::null();
  switch (type_) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
      // All integer types are parsed at 64 bits and then checked against their own range. For a
      // SmallInt, "40000" parses but exceeds 32767, so the user gets a range error naming the
      // limits before coerce narrows the value.
      const auto n = util::tryStrToInt64(t);
      if (!n) throw EConvertError(messages::invalidFieldInteger(text, displayName()));
      const std::int64_t lo = type_ == FieldType::SmallInt  ? std::numeric_limits<std::int16_t>::min()
                              : type_ == FieldType::Integer ? std::numeric_limits<std::int32_t>::min()
                                                            : std::numeric_limits<std::int64_t>::min();
      const std::int64_t hi = type_ == FieldType::SmallInt  ? std::numeric_limits<std::int16_t>::max()
                              : type_ == FieldType::Integer ? std::numeric_limits<std::int32_t>::max()
                                                            : std::numeric_limits<std::int64_t>::max();
      if (*n < lo || *n > hi)
        dataSet_.raiseError(
            messages::fieldOutOfRange(QString::number(*n), displayName(), QString::number(lo), QString::number(hi)));
      return Variant(*n);
    }
    case FieldType::Float:
    case FieldType::Currency:
    case FieldType::BCD: {
      const auto d = util::tryStrToFloat(t);
      if (!d) throw EConvertError(messages::invalidFieldFloat(text, displayName()));
      return Variant(*d);
    }
    case FieldType::Boolean: {
      const QStringList parts =
          (displayValues_.isEmpty() ? QStringLiteral("True;False") : displayValues_).split(QLatin1Char(';'));
      const QString yes = parts.value(0);
      const QString no = parts.value(1);
      // Any leading part of a display value is accepted, in any case: with the default pair, "t"
      // gives true and "FAL" false. The true text is tried first, so with "Active;Away" the input
      // "a" means true. Blank input has already returned null, otherwise it would match every
      // prefix.
      if (!yes.isEmpty() && yes.startsWith(t, Qt::CaseInsensitive)) return true;
      if (!no.isEmpty() && no.startsWith(t, Qt::CaseInsensitive)) return false;
      throw EConvertError(messages::invalidFieldBoolean(text, displayName()));
    }
    case FieldType::Date: return Variant(QDateTime(util::strToDate(t), QTime(0, 0)));
    // Both share one parser; for a Time field, coerce later replaces the date part.
    case FieldType::Time:
    case FieldType::DateTime: return Variant(util::strToDateTime(t));
    case FieldType::Blob:
    case FieldType::Graphic: return Variant(text.toUtf8());
    default: return text;
  }
}

void Field::setAsString(const QString& text) {
  setValue(parseText(text));
}

// A handler replaces the default parsing entirely and must store the value itself. It should do so
// through setAsString or setValue, since calling setText again would re-enter it.
void Field::setText(const QString& text) {
  if (OnSetText)
    OnSetText(*this, text);
  else
    setAsString(text);
}

QString Field::asString() const {
  // storedCell knows nothing of validating_, so that must be checked first. Other types skip this
  // shortcut because they need the conversions below.
  if (!validating_ && isText()) {
    if (const Variant* cell = dataSet_.storedCell(*this))
      return cell->isText() ? cell->toString() : cell->toDisplayString();
  }
  Variant v = value();
  if (v.isEmptyOrNull()) return QString();
  // The variant is a local copy, so its string can be moved out.
  if (v.isText()) return std::move(v).takeString();
  switch (type_) {
    case FieldType::Boolean: {
      const QStringList parts =
          (displayValues_.isEmpty() ? QStringLiteral("True;False") : displayValues_).split(QLatin1Char(';'));
      return v.toBool() ? parts.value(0) : parts.value(1);
    }
    case FieldType::Date: return util::dateToStr(v.toDateTime().date());
    case FieldType::Time: return util::timeToStr(v.toDateTime().time());
    case FieldType::DateTime: return util::dateTimeToStr(v.toDateTime());
    case FieldType::Blob:
    // Latin-1 maps each byte to one character, so any byte sequence converts.
    case FieldType::Graphic: return QString::fromLatin1(v.toBytes());
    default: return v.toString();
  }
}

// Typed reads look at a stored value in place when they can, and copy it only otherwise.
template <typename T, typename Convert>
T Field::readAs(Convert convert, T whenNull) const {
  if (!validating_) {
    // The cell points into the dataset's records, so it is used at once and never kept. It is raw
    // and may be empty as well as null, unlike the result of value() below.
    if (const Variant* cell = dataSet_.storedCell(*this)) return cell->isEmptyOrNull() ? whenNull : convert(*cell);
  }
  const Variant v = value();
  return v.isNull() ? whenNull : convert(v);
}

std::int32_t Field::asInteger() const {
  return readAs<std::int32_t>([](const Variant& v) { return v.toInt(); }, 0);
}
std::int64_t Field::asLargeInt() const {
  return readAs<std::int64_t>([](const Variant& v) { return v.toInt64(); }, 0);
}
double Field::asFloat() const {
  return readAs<double>([](const Variant& v) { return v.toDouble(); }, 0.0);
}
Currency Field::asCurrency() const {
  return readAs<Currency>([](const Variant& v) { return v.toCurrency(); }, Currency{});
}
bool Field::asBoolean() const {
  return readAs<bool>([](const Variant& v) { return v.toBool(); }, false);
}
QDateTime Field::asDateTime() const {
  // A null date reads as serial zero rather than as an invalid QDateTime; the constant is built
  // once.
  static const QDateTime zero = util::serialToDateTime(0);
  return readAs<QDateTime>([](const Variant& v) { return v.toDateTime(); }, zero);
}

QByteArray Field::asBytes() const {
  const Variant v = value();
  return v.isNull() ? QByteArray() : v.toBytes();
}

QString Field::formatValue(bool forDisplay) const {
  const Variant v = value();
  switch (type_) {
    case FieldType::Memo:
    case FieldType::FmtMemo:
      // The placeholder's case shows whether there is content: lower case for null, upper case
      // otherwise. This must precede the general null test, which would return a blank.
      if (forDisplay) return v.isNull() ? QStringLiteral("(memo)") : QStringLiteral("(MEMO)");
      return asString();
    case FieldType::Blob: return v.isNull() ? QStringLiteral("(blob)") : QStringLiteral("(BLOB)");
    case FieldType::Graphic: return v.isNull() ? QStringLiteral("(graphic)") : QStringLiteral("(GRAPHIC)");
    default: break;
  }
  if (v.isNull()) return QString();
  // Edit text falls back to the display format when no edit format is set; display text never uses
  // the edit format.
  const QString& format = (forDisplay || editFormat_.isEmpty()) ? displayFormat_ : editFormat_;
  if (isNumeric() && !format.isEmpty()) return util::formatFloat(format, v.toDouble());
  // Formats apply to dates for display only, so edit text keeps the plain form from asString.
  if (isDateTime() && !format.isEmpty() && forDisplay) return util::formatDateTime(format, v.toDateTime());
  return asString();
}

QString Field::text() const {
  QString result = formatValue(false);
  // The handler starts from the formatted text and may replace it; false marks edit text, true
  // display text. The cast is needed because handlers take a non-const field.
  if (OnGetText) OnGetText(const_cast<Field&>(*this), result, false);
  return result;
}

QString Field::displayText() const {
  QString result = formatValue(true);
  if (OnGetText) OnGetText(const_cast<Field&>(*this), result, true);
  return result;
}

}  // namespace zentio::db
