/*
 * Converts, compares and names the values a Variant can hold. Each conversion switches on the
 * stored kind and ends in castError when that kind or its content does not fit, so a caller gets a
 * usable value or an exception. Date-times are held as a millisecond count of their wall-clock
 * digits, without a time zone, and become serial day numbers when a number is wanted. Arrays sit
 * in shared storage that is split off before a write, so reads go through arrayData and writes
 * through mutableArray.
 */
#include "db/variant.h"

#include "util/delphi_format.h"
#include "util/exceptions.h"
#include "util/messages.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace zentio::db {

namespace {

template <typename T>
bool inRange(std::int64_t value) {
  return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

// Sets out only when it returns true. Any whole number counts, so "-1" is true and "0" is false,
// while "yes" is refused.
bool textToBool(const QString& text, bool& out) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
    out = true;
    return true;
  }
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
    out = false;
    return true;
  }
  if (auto n = util::tryStrToInt64(t)) {
    out = *n != 0;
    return true;
  }
  return false;
}

constexpr std::int64_t kMsecsPerDay = 86400000;
constexpr std::int64_t kEpochJulianDay = 2440588;  // 1970-01-01
// Agrees with the Julian day above: 2440588 - 25569 = 2415019, the Julian day of 1899-12-30.
constexpr std::int64_t kEpochSerial = 25569;       // 1970-01-01 counted from the zero date 1899-12-30
// 0001-01-01 to 9999-12-31 23:59:59.999: the range the calendar count serves.
constexpr std::int64_t kFirstCountedMsecs = -62135596800000;
constexpr std::int64_t kLastCountedMsecs = 253402300799999;

// Whole days before the epoch count down from its midnight.
std::pair<std::int64_t, std::int64_t> daysAndRest(std::int64_t msecs) {
  // Division truncates toward zero, so a negative rest borrows a day: -1 ms gives day 0 and rest
  // -1, which becomes day -1 and rest 86399999.
  std::int64_t days = msecs / kMsecsPerDay;
  std::int64_t rest = msecs % kMsecsPerDay;
  if (rest < 0) {
    rest += kMsecsPerDay;
    --days;
  }
  return {days, rest};
}

// Counts outside this range go through Qt's own calendar instead. Callers test for kInvalid first.
bool counted(std::int64_t msecs) {
  return msecs >= kFirstCountedMsecs && msecs <= kLastCountedMsecs;
}

// The serial date of a wall-clock count, as util::dateTimeToSerial gives it for the same digits.
double serialOfWallClock(std::int64_t msecs) {
  // An invalid time gives the same 0.0 as midnight of the zero date.
  if (msecs == WallClockTime::kInvalid) return 0.0;
  if (!counted(msecs)) return util::dateTimeToSerial(dateTimeOfWallClock(msecs));
  const auto [days, rest] = daysAndRest(msecs);
  const auto serialDays = static_cast<double>(days + kEpochSerial);
  const double fraction = static_cast<double>(rest) / static_cast<double>(kMsecsPerDay);
  // In a negative serial the whole part is the day and the size of the fraction is the time, so
  // the fraction is subtracted: 1899-12-29 06:00 has day -1 and fraction 0.25 and gives -1.25, not
  // -0.75.
  return serialDays >= 0 ? serialDays + fraction : serialDays - fraction;
}

}  // namespace

// Reads only the date and time digits, so noon gives the same count in whatever zone the value
// carries. 1970-01-02 00:00:01 gives 1 * 86400000 + 1000 = 86401000.
std::int64_t wallClockMsecsOf(const QDateTime& value) {
  if (!value.isValid()) return WallClockTime::kInvalid;
  const QDate date = value.date();
  const QTime time = value.time();
  if (date.year() < 1 || date.year() > 9999) return QDateTime(date, time, QTimeZone::utc()).toMSecsSinceEpoch();
  return (date.toJulianDay() - kEpochJulianDay) * kMsecsPerDay + time.msecsSinceStartOfDay();
}

QDateTime dateTimeOfWallClock(std::int64_t msecs) {
  if (msecs == WallClockTime::kInvalid) return {};
  if (!counted(msecs)) {
    // UTC serves only to split the count into digits without an offset; the result carries those
    // digits as local time, as the counted branch does.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(msecs, QTimeZone::utc());
    return QDateTime(utc.date(), utc.time());
  }
  const auto [days, rest] = daysAndRest(msecs);
  return QDateTime(QDate::fromJulianDay(days + kEpochJulianDay),
                   QTime::fromMSecsSinceStartOfDay(static_cast<int>(rest)));
}

// Units are ten-thousandths: 1.23456 becomes 12345.6 and is stored as 12346. llround takes halves
// away from zero, unlike the llrint used in toInt64.
Currency Currency::fromDouble(double value) {
  return Currency{static_cast<std::int64_t>(std::llround(value * 10000.0))};
}

// Null is a kind of its own: the conversions raise for it, where Empty converts to zero, false or
// empty text.
Variant Variant::null() {
  Variant v;
  v.data_ = NullTag{};
  return v;
}

Variant Variant::array(int lowBound, int highBound) {
  Variant v;
  auto data = std::make_shared<VariantArray>();
  data->lowBound = lowBound;
  // Both bounds are inclusive, so 1 to 3 makes three items, and a high bound below the low one
  // makes none. The 64-bit sum keeps extreme int bounds from overflowing.
  data->items.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, std::int64_t{highBound} - lowBound + 1)));
  v.data_ = std::move(data);
  return v;
}

Variant Variant::arrayOf(std::vector<Variant> values) {
  Variant v;
  auto data = std::make_shared<VariantArray>();
  data->items = std::move(values);
  v.data_ = std::move(data);
  return v;
}

int Variant::varType() const {
  switch (kind()) {
    case Kind::Empty: return varEmpty;
    case Kind::Null: return varNull;
    case Kind::Bool: return varBoolean;
    case Kind::Int16: return varSmallint;
    case Kind::Int32: return varInteger;
    case Kind::Int64: return varInt64;
    case Kind::Double: return varDouble;
    case Kind::Currency: return varCurrency;
    case Kind::Text: return varString;
    case Kind::DateTime: return varDate;
    case Kind::Bytes: return varArray | varByte;
    case Kind::Array: return varArray | varVariant;
  }
  return varEmpty;
}

// Bool and DateTime are left out although they convert to numbers.
bool Variant::isNumeric() const {
  switch (kind()) {
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
    case Kind::Double:
    case Kind::Currency: return true;
    default: return false;
  }
}

QString Variant::typeName(int type) {
  // Strips the array flag and names the element type after it, so varArray | varByte reads "Array
  // Byte".
  if (type & varArray) return QStringLiteral("Array ") + typeName(type & ~varArray);
  switch (type) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varBoolean: return QStringLiteral("Boolean");
    case varVariant: return QStringLiteral("Variant");
    case varInt64: return QStringLiteral("Int64");
    case varString: return QStringLiteral("String");
    case varByte: return QStringLiteral("Byte");
    default: return QStringLiteral("Unknown");
  }
}

// Always throws, which is why the conversions can end with it instead of a return. The message
// names the kind held now and the type asked for.
void Variant::castError(int toVarType) const {
  throw EVariantTypeCastError(messages::variantCast(typeName(varType()), typeName(toVarType)));
}

// Any nonzero number is true, even a Double of 0.5 that toInt64 would round to 0. DateTime, Bytes,
// Array and Null raise.
bool Variant::toBool() const {
  switch (kind()) {
    case Kind::Empty: return false;
    case Kind::Bool: return std::get<bool>(data_);
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64: return toInt64() != 0;
    case Kind::Double: return std::get<double>(data_) != 0.0;
    case Kind::Currency: return std::get<Currency>(data_).units != 0;
    case Kind::Text: {
      bool out = false;
      if (textToBool(std::get<QString>(data_), out)) return out;
      break;
    }
    default: break;
  }
  castError(varBoolean);
}

std::int64_t Variant::toInt64() const {
  switch (kind()) {
    case Kind::Empty: return 0;
    // True counts as -1 here and in convertToDouble, not as 1.
    case Kind::Bool: return std::get<bool>(data_) ? -1 : 0;
    case Kind::Int16: return std::get<std::int16_t>(data_);
    case Kind::Int32: return std::get<std::int32_t>(data_);
    case Kind::Int64: return std::get<std::int64_t>(data_);
    case Kind::Double: {
      // The limit lies just below 2^63, about 9.22e18, so llrint cannot overflow; NaN and
      // infinities raise. 2.5 gives 2 and 3.5 gives 4.
      const double d = std::get<double>(data_);
      // Halves round to even, as the suite's variant conversions do.
      if (std::isfinite(d) && std::fabs(d) < 9.2e18) return std::llrint(d);
      break;
    }
    case Kind::Currency: return std::llrint(std::get<Currency>(data_).toDouble());
    // Floors rather than rounds so that an evening stays on its own day: serial 2.75 gives 2, not
    // 3.
    case Kind::DateTime: return static_cast<std::int64_t>(std::floor(toDouble()));
    case Kind::Text: {
      const QString& t = std::get<QString>(data_);
      // Whole numbers are tried first because a double holds only 53 bits: 9007199254740993 would
      // come back ending in 992.
      if (auto n = util::tryStrToInt64(t)) return *n;
      if (auto d = util::tryStrToFloat(t); d && std::fabs(*d) < 9.2e18) return std::llrint(*d);
      break;
    }
    default: break;
  }
  castError(varInt64);
}

std::int32_t Variant::convertToInt() const {
  if (kind() == Kind::Null || kind() == Kind::Array || kind() == Kind::Bytes) castError(varInteger);
  std::int64_t value = 0;
  try {
    value = toInt64();
  } catch (const EVariantTypeCastError&) {
    // Raised again so that the message names Integer, the type asked for, and not the Int64 used
    // on the way.
    castError(varInteger);
  }
  if (!inRange<std::int32_t>(value)) castError(varInteger);
  return static_cast<std::int32_t>(value);
}

std::int16_t Variant::toInt16() const {
  if (kind() == Kind::Null || kind() == Kind::Array || kind() == Kind::Bytes) castError(varSmallint);
  std::int64_t value = 0;
  try {
    value = toInt64();
  } catch (const EVariantTypeCastError&) {
    castError(varSmallint);
  }
  // The range is checked before narrowing, so 40000 raises instead of wrapping to a negative
  // number.
  if (!inRange<std::int16_t>(value)) castError(varSmallint);
  return static_cast<std::int16_t>(value);
}

double Variant::convertToDouble() const {
  switch (kind()) {
    case Kind::Empty: return 0.0;
    case Kind::Bool: return std::get<bool>(data_) ? -1.0 : 0.0;
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64: return static_cast<double>(toInt64());
    case Kind::Double: return std::get<double>(data_);
    case Kind::Currency: return std::get<Currency>(data_).toDouble();
    case Kind::DateTime: return serialOfWallClock(std::get<WallClockTime>(data_).msecs);
    case Kind::Text:
      if (auto d = util::tryStrToFloat(std::get<QString>(data_))) return *d;
      break;
    default: break;
  }
  castError(varDouble);
}

Currency Variant::toCurrency() const {
  // Returned as it is, since a trip through double could change the units of a large amount.
  if (kind() == Kind::Currency) return std::get<Currency>(data_);
  try {
    return Currency::fromDouble(toDouble());
  } catch (const EVariantTypeCastError&) {
    castError(varCurrency);
  }
}

QString Variant::convertToString() const {
  switch (kind()) {
    case Kind::Empty: return QString();
    case Kind::Bool: return std::get<bool>(data_) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64: return QString::number(toInt64());
    case Kind::Double: return util::floatToStr(std::get<double>(data_));
    case Kind::Currency: return util::floatToStr(std::get<Currency>(data_).toDouble());
    case Kind::Text: return std::get<QString>(data_);
    case Kind::DateTime: return util::dateTimeToStr(dateTimeOfWallClock(std::get<WallClockTime>(data_).msecs));
    // One character per byte, which toBytes turns back into the same bytes.
    case Kind::Bytes: return QString::fromLatin1(std::get<QByteArray>(data_));
    default: break;
  }
  castError(varString);
}

// Moves the text out and leaves the variant Empty, because a moved-from string would still be of
// kind Text with unspecified content. Other kinds are converted and keep their value.
QString Variant::takeString() && {
  if (kind() != Kind::Text) return toString();
  QString out = std::move(std::get<QString>(data_));
  data_ = std::monostate{};
  return out;
}

// Null becomes empty text here, where toString raises; an array still raises.
QString Variant::toDisplayString() const {
  return isEmptyOrNull() ? QString() : toString();
}

QDateTime Variant::toDateTime() const {
  switch (kind()) {
    case Kind::Empty: return util::serialToDateTime(0.0);
    case Kind::DateTime: return dateTimeOfWallClock(std::get<WallClockTime>(data_).msecs);
    case Kind::Int16:
    case Kind::Int32:
    case Kind::Int64:
    case Kind::Double:
    // Numbers are read as serial dates, days since 1899-12-30 with the time as the fraction.
    case Kind::Currency: return util::serialToDateTime(toDouble());
    case Kind::Text:
      if (auto dt = util::tryStrToDateTime(std::get<QString>(data_))) return *dt;
      break;
    default: break;
  }
  castError(varDate);
}

QByteArray Variant::toBytes() const {
  switch (kind()) {
    case Kind::Empty: return QByteArray();
    case Kind::Bytes: return std::get<QByteArray>(data_);
    case Kind::Text: return std::get<QString>(data_).toLatin1();
    default: break;
  }
  castError(varArray | varByte);
}

const VariantArray& Variant::arrayData() const {
  // Bytes do not count as an array here, although varType reports them with the array flag.
  if (kind() != Kind::Array) castError(varArray | varVariant);
  return *std::get<Array>(data_);
}

VariantArray& Variant::mutableArray() {
  if (kind() != Kind::Array) castError(varArray | varVariant);
  auto& ptr = std::get<Array>(data_);
  // Copies of a Variant share one array until one of them is written; the writer then gets its
  // own. Nested arrays stay shared by the clone and split in the same way when they are written.
  // Without this step a write would show in every copy.
  if (ptr.use_count() > 1) ptr = std::make_shared<VariantArray>(*ptr);  // arrays copy by value
  return *ptr;
}

int Variant::lowBound() const {
  return arrayData().lowBound;
}
// For an empty array this is one below lowBound, so a loop from lowBound to highBound does not
// run.
int Variant::highBound() const {
  // Bounds stay within int: an array ends at most at the largest index, and an empty one starts above the lowest.
  return arrayData().lowBound + (count() - 1);
}
int Variant::count() const {
  return static_cast<int>(arrayData().items.size());
}

const Variant& Variant::at(int index) const {
  const VariantArray& a = arrayData();
  // The difference is taken in 64 bits, as index and low bound may lie at opposite ends of int.
  // Reading here never splits shared storage.
  const std::int64_t offset = std::int64_t{index} - a.lowBound;
  if (offset < 0 || offset >= static_cast<std::int64_t>(a.items.size())) throw EVariantBoundsError();
  return a.items[static_cast<std::size_t>(offset)];
}

// Splits off shared storage even when the caller only reads, so use at for reading.
Variant& Variant::operator[](int index) {
  VariantArray& a = mutableArray();
  const std::int64_t offset = std::int64_t{index} - a.lowBound;
  if (offset < 0 || offset >= static_cast<std::int64_t>(a.items.size())) throw EVariantBoundsError();
  return a.items[static_cast<std::size_t>(offset)];
}

void Variant::setAt(int index, const Variant& value) {
  (*this)[index] = value;
}

// Keeps the low bound and the leading items: with low bound 1, redim(5) leaves five items, the
// added ones default-constructed. A smaller bound drops the tail.
void Variant::redim(int highBound) {
  VariantArray& a = mutableArray();
  a.items.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, std::int64_t{highBound} - a.lowBound + 1)));
}

// Both sides must be of one kind, or arrayData raises for the other. Arrays are compared by bounds
// and items, since comparing data_ would only tell whether they share storage.
bool Variant::equalsSameKind(const Variant& other) const {
  if (kind() == Kind::Array) {
    const VariantArray& a = arrayData();
    const VariantArray& b = other.arrayData();
    return a.lowBound == b.lowBound && a.items == b.items;
  }
  return data_ == other.data_;
}

// Compares across kinds, where the order of the tests decides. Empty equals only Empty and Null
// only Null.
bool Variant::sameValue(const Variant& other) const {
  if (isEmpty() || other.isEmpty()) return isEmpty() && other.isEmpty();
  if (isNull() || other.isNull()) return isNull() && other.isNull();
  if (kind() == other.kind()) return *this == other;
  try {
    // Bool goes before the numbers because true converts to -1: compared as doubles, true and 1
    // would differ, while as booleans they are equal.
    if (kind() == Kind::Bool || other.kind() == Kind::Bool) return toBool() == other.toBool();
    if (kind() == Kind::DateTime || other.kind() == Kind::DateTime) return toDateTime() == other.toDateTime();
    // One numeric side is enough, so the text "1" equals the integer 1.
    if (isNumeric() || other.isNumeric()) return toDouble() == other.toDouble();
    return toString() == other.toString();
  } catch (const EVariantTypeCastError&) {
    // Values that cannot be converted to the common type, such as "abc" against 1, are simply
    // different.
    return false;
  }
}

}  // namespace zentio::db
