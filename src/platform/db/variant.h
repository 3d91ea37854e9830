#pragma once

// The value type of datasets, server calls and remote functions: empty (never assigned) and null are distinct,
// arrays carry their own low and high bounds, and every value knows its variant type code.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <variant>
#include <vector>

namespace zentio::db {

// Variant type codes as the suite stores and compares them.
enum VarType : int {
  varEmpty = 0,
  varNull = 1,
  varSmallint = 2,
  varInteger = 3,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varBoolean = 11,
  varVariant = 12,
  varInt64 = 20,
  varString = 256,
  varArray = 0x2000,
  varByte = 17,  // element type of byte arrays (varArray | varByte)
};

class Variant;

// A fixed-point amount with four decimals, stored as ten-thousandths.
struct Currency {
  std::int64_t units = 0;
  static Currency fromDouble(double value);
  double toDouble() const { return static_cast<double>(units) / 10000.0; }
  bool operator==(const Currency&) const = default;
};

// A date and time as its wall-clock digits: milliseconds from 1970-01-01 00:00 counted from the calendar alone, as
// if the digits were UTC. Rows carry thousands of time stamps: storing, copying and comparing one looks up no time
// zone; a QDateTime is built only when one is asked for.
struct WallClockTime {
  static constexpr std::int64_t kInvalid = std::numeric_limits<std::int64_t>::min();
  std::int64_t msecs = kInvalid;
  bool operator==(const WallClockTime&) const = default;
};
// The wall-clock count of a date and time (kInvalid for an invalid one) and back. Outside the years 1 to 9999 the
// general conversion counts them.
std::int64_t wallClockMsecsOf(const QDateTime& value);
QDateTime dateTimeOfWallClock(std::int64_t msecs);

struct VariantArray {
  int lowBound = 0;
  std::vector<Variant> items;
};

class Variant {
 public:
  enum class Kind { Empty, Null, Bool, Int16, Int32, Int64, Double, Currency, Text, DateTime, Bytes, Array };

  Variant() = default;
  Variant(bool value) : data_(value) {}
  Variant(std::int16_t value) : data_(value) {}
  Variant(std::int32_t value) : data_(value) {}
  Variant(std::int64_t value) : data_(value) {}
  Variant(double value) : data_(value) {}
  Variant(Currency value) : data_(value) {}
  Variant(const QString& value) : data_(value) {}
  Variant(const char* value) : data_(QString::fromUtf8(value)) {}
  Variant(const QDateTime& value) : data_(WallClockTime{wallClockMsecsOf(value)}) {}
  Variant(const QDate& value) : data_(WallClockTime{wallClockMsecsOf(QDateTime(value, QTime(0, 0)))}) {}
  Variant(const QByteArray& value) : data_(value) {}

  static Variant null();
  // VarArrayCreate([low, high], varVariant): every element starts empty.
  static Variant array(int lowBound, int highBound);
  // VarArrayOf: a zero-based array of the given values.
  static Variant arrayOf(std::vector<Variant> values);
  // A date and time from its wall-clock count (see WallClockTime), as the wire carries it.
  static Variant fromWallClock(std::int64_t msecs) {
    Variant v;
    v.data_ = WallClockTime{msecs};
    return v;
  }

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  int varType() const;  // varArray | varVariant for arrays, varArray | varByte for byte strings
  bool isEmpty() const { return kind() == Kind::Empty; }
  bool isNull() const { return kind() == Kind::Null; }
  bool isEmptyOrNull() const { return isEmpty() || isNull(); }
  bool isArray() const { return kind() == Kind::Array; }
  bool isNumeric() const;
  bool isText() const { return kind() == Kind::Text; }

  // Conversions follow the suite's rules: empty converts to 0, false or "" ; null raises the type-cast error,
  // and a text that does not read as the type asked for raises it too, naming both types.
  bool toBool() const;
  std::int16_t toInt16() const;
  std::int32_t toInt() const {
    if (const auto* v = std::get_if<std::int32_t>(&data_)) return *v;
    return convertToInt();
  }
  std::int64_t toInt64() const;
  double toDouble() const {
    if (const auto* v = std::get_if<double>(&data_)) return *v;
    return convertToDouble();
  }
  Currency toCurrency() const;
  QString toString() const {
    if (const auto* v = std::get_if<QString>(&data_)) return *v;
    return convertToString();
  }
  // The text of a text variant, moved out (the variant is left empty).
  QString takeString() &&;
  QDateTime toDateTime() const;
  // The wall-clock count of the value as a date and time, without building one when it is stored as one.
  std::int64_t toWallClockMsecs() const {
    if (const auto* v = std::get_if<WallClockTime>(&data_)) return v->msecs;
    return wallClockMsecsOf(toDateTime());
  }
  QByteArray toBytes() const;

  // VarToStr: like toString, but null and empty give "".
  QString toDisplayString() const;

  // Arrays: bounds and elements; an index outside the bounds raises EVariantBoundsError.
  int lowBound() const;
  int highBound() const;
  int count() const;
  const Variant& at(int index) const;
  Variant& operator[](int index);
  void setAt(int index, const Variant& value);
  // VarArrayRedim: changes the high bound, keeping the elements that remain.
  void redim(int highBound);

  // Strict equality: same kind and same value (arrays element by element).
  bool operator==(const Variant& other) const {
    if (data_.index() != other.data_.index()) return false;
    if (const auto* a = std::get_if<std::int32_t>(&data_)) return *a == *std::get_if<std::int32_t>(&other.data_);
    return equalsSameKind(other);
  }
  bool operator!=(const Variant& other) const { return !(*this == other); }
  // Equality as the suite's comparisons see it: numbers compare by value, texts with numbers by conversion,
  // null equals only null, empty equals only empty.
  bool sameValue(const Variant& other) const;

  // The name of the variant type in conversion messages ("Integer", "String", "Null", ...).
  static QString typeName(int varType);

 private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  using Array = std::shared_ptr<VariantArray>;
  std::variant<std::monostate, NullTag, bool, std::int16_t, std::int32_t, std::int64_t, double, Currency, QString,
               WallClockTime, QByteArray, Array>
      data_;

  [[noreturn]] void castError(int toVarType) const;
  bool equalsSameKind(const Variant& other) const;
  std::int32_t convertToInt() const;
  double convertToDouble() const;
  QString convertToString() const;
  const VariantArray& arrayData() const;
  VariantArray& mutableArray();
};

}  // namespace zentio::db
