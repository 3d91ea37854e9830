/*
 * Converts values, parameters, query results and deltas to and from the protobuf messages of the
 * wire, one toWire and fromWire pair for each. Everything rests on the pair for a single value,
 * which calls itself for the items of an array; rows, parameters and field values pass each of
 * their values through it. The functions keep no state. The toWire overloads for results, deltas
 * and apply replies add to the repeated fields of the message they are given, so that message must
 * start out empty.
 */
#include "wire/value_codec.h"

#include <limits>
#include <stdexcept>

namespace zentio::server::rpc {

namespace {

// Wall-clock digits travel as if they were UTC, so no time zone on either side shifts them (see db::WallClockTime:
// the dataset stores them as the wire carries them).

UpdateKind kindOf(appserver::UpdateKind kind) {
  // Codes other than 1 and 2 come out as Modify, so an unknown number from the peer raises no
  // error here.
  const int code = static_cast<int>(kind);
  return code == 1 ? UpdateKind::Insert : code == 2 ? UpdateKind::Delete : UpdateKind::Modify;
}

// Both enums list the same types in the same order.
static_assert(static_cast<int>(db::FieldType::Graphic) == appserver::FIELD_GRAPHIC);

}  // namespace

std::int64_t wallClockMsecs(const QDateTime& dt) {
  return db::wallClockMsecsOf(dt);
}

// Sets one field of the message's oneof, and which field is set carries the kind. That is why
// Empty and Null are written as flags: fromWire looks only at which one is present, not at its
// true or false.
void toWire(const db::Variant& v, appserver::Value* out) {
  switch (v.kind()) {
    case db::Variant::Kind::Empty: out->set_empty(true); break;
    case db::Variant::Kind::Null: out->set_null(true); break;
    case db::Variant::Kind::Bool: out->set_bool_value(v.toBool()); break;
    case db::Variant::Kind::Int16: out->set_int16_value(v.toInt16()); break;
    case db::Variant::Kind::Int32: out->set_int32_value(v.toInt()); break;
    case db::Variant::Kind::Int64: out->set_int64_value(v.toInt64()); break;
    case db::Variant::Kind::Double: out->set_double_value(v.toDouble()); break;
    // Currency travels as its integer units, so no amount is rounded by passing through a double.
    case db::Variant::Kind::Currency: out->set_currency_units(v.toCurrency().units); break;
    case db::Variant::Kind::Text: out->set_text(v.toString().toStdString()); break;
    case db::Variant::Kind::DateTime: out->set_datetime_msecs(v.toWallClockMsecs()); break;
    case db::Variant::Kind::Bytes: {
      const QByteArray bytes = v.toBytes();
      // The size is passed explicitly, so zero bytes inside the data do not cut it short.
      out->set_bytes_value(bytes.constData(), static_cast<size_t>(bytes.size()));
      break;
    }
    case db::Variant::Kind::Array: {
      appserver::ValueArray* array = out->mutable_array();
      // The items carry no index of their own, so the low bound has to travel with them: a low
      // bound of 1 and three items give back indexes 1 to 3.
      array->set_low_bound(v.lowBound());
      // By count: a loop up to the high bound would step past the largest index.
      for (int k = 0; k < v.count(); ++k) toWire(v.at(v.lowBound() + k), array->add_items());
      break;
    }
  }
}

db::Variant fromWire(const appserver::Value& v) {
  switch (v.kind_case()) {
    case appserver::Value::KIND_NOT_SET:
    case appserver::Value::kEmpty: return {};
    case appserver::Value::kNull: return db::Variant::null();
    case appserver::Value::kBoolValue: return v.bool_value();
    // Protobuf has no 16-bit integer, so the field is wider than the value. The cast brings back
    // the Int16 kind, which would otherwise return as Int32.
    case appserver::Value::kInt16Value: return static_cast<std::int16_t>(v.int16_value());
    case appserver::Value::kInt32Value: return static_cast<std::int32_t>(v.int32_value());
    case appserver::Value::kInt64Value: return static_cast<std::int64_t>(v.int64_value());
    case appserver::Value::kDoubleValue: return v.double_value();
    case appserver::Value::kCurrencyUnits: return db::Currency{v.currency_units()};
    case appserver::Value::kText: return QString::fromStdString(v.text());
    case appserver::Value::kDatetimeMsecs: return db::Variant::fromWallClock(v.datetime_msecs());
    case appserver::Value::kBytesValue:
      return QByteArray(v.bytes_value().data(), static_cast<qsizetype>(v.bytes_value().size()));
    case appserver::Value::kArray: {
      const appserver::ValueArray& a = v.array();
      // The high bound must be a 32-bit index too, as a variant array's bounds are.
      const std::int64_t high = std::int64_t{a.low_bound()} + a.items_size() - 1;
      // The sum is made in 64 bits so that it cannot overflow before this check. A low bound of
      // 2147483647 with two items gives 2147483648 and throws. Without items the high bound is one
      // below the low one, so the lower limit matters only for an empty array that starts at the
      // smallest int.
      if (high > std::numeric_limits<int>::max() || high < std::numeric_limits<int>::min())
        throw std::invalid_argument("An array's bounds do not fit in 32 bits");
      db::Variant array = db::Variant::array(a.low_bound(), static_cast<int>(high));
      for (int i = 0; i < a.items_size(); ++i) array.setAt(a.low_bound() + i, fromWire(a.items(i)));
      return array;
    }
  }
  return {};
}

// The number passes over unchanged, so a new type must be added to both enums at the same place.
appserver::FieldType toWire(db::FieldType type) {
  return static_cast<appserver::FieldType>(static_cast<int>(type));
}

db::FieldType fromWire(appserver::FieldType type) {
  const int code = static_cast<int>(type);
  // A protobuf enum field can hold a number the enum does not define; such a number becomes
  // Unknown instead of an invalid FieldType. Graphic serves as the upper limit, so a type added
  // after it would be read as Unknown until this check is moved along.
  if (code < 0 || code > static_cast<int>(db::FieldType::Graphic)) return db::FieldType::Unknown;
  return static_cast<db::FieldType>(code);
}

void toWire(const Param& param, appserver::Parameter* out) {
  out->set_name(param.name.toStdString());
  toWire(param.value, out->mutable_value());
  // The type goes beside the value because a null value on the wire says nothing about its type.
  out->set_type(toWire(param.type));
}

Param fromWire(const appserver::Parameter& param) {
  return Param{QString::fromStdString(param.name()), fromWire(param.value()), fromWire(param.type())};
}

void toWire(const QueryResult& result, appserver::OpenReply* out) {
  for (const ColumnInfo& c : result.columns) {
    appserver::Column* column = out->add_columns();
    column->set_name(c.name.toStdString());
    column->set_type(toWire(c.type));
    column->set_size(c.size);
    column->set_required(c.required);
    column->set_in_key(c.inKey);
  }
  out->mutable_rows()->Reserve(static_cast<int>(result.rows.size()));
  // Values go without names: a value belongs to the column at the same position, so each row must
  // keep the order of the columns.
  for (const auto& row : result.rows) {
    appserver::Row* wireRow = out->add_rows();
    wireRow->mutable_values()->Reserve(static_cast<int>(row.size()));
    for (const db::Variant& v : row) toWire(v, wireRow->add_values());
  }
}

// Builds the same columns and rows as decodeOpenReply, but from a parsed message. A change to how
// a column or value is read has to be made in both.
QueryResult fromWire(const appserver::OpenReply& reply) {
  QueryResult result;
  for (const appserver::Column& c : reply.columns()) {
    result.columns.push_back(
        {QString::fromStdString(c.name()), fromWire(c.type()), c.size(), c.required(), c.in_key()});
  }
  result.rows.reserve(static_cast<size_t>(reply.rows_size()));
  for (const appserver::Row& r : reply.rows()) {
    std::vector<db::Variant> row;
    row.reserve(static_cast<size_t>(r.values_size()));
    for (const appserver::Value& v : r.values()) row.push_back(fromWire(v));
    result.rows.push_back(std::move(row));
  }
  return result;
}

void toWire(const DeltaRecord& record, appserver::DeltaRecord* out) {
  // The cast relies on the wire using the numbers of UpdateKind, which kindOf reads back: 1 for
  // Insert, 2 for Delete.
  out->set_kind(static_cast<appserver::UpdateKind>(static_cast<int>(record.kind)));
  for (const FieldValue& f : record.original) {
    appserver::FieldValue* w = out->add_original();
    w->set_name(f.name.toStdString());
    toWire(f.value, w->mutable_value());
  }
  for (const FieldValue& f : record.changed) {
    appserver::FieldValue* w = out->add_changed();
    w->set_name(f.name.toStdString());
    toWire(f.value, w->mutable_value());
  }
}

DeltaRecord fromWire(const appserver::DeltaRecord& record) {
  DeltaRecord out;
  out.kind = kindOf(record.kind());
  for (const appserver::FieldValue& f : record.original()) {
    out.original.push_back({QString::fromStdString(f.name()), fromWire(f.value())});
  }
  for (const appserver::FieldValue& f : record.changed()) {
    out.changed.push_back({QString::fromStdString(f.name()), fromWire(f.value())});
  }
  return out;
}

// Errors and refreshed rows are two separate lists; the index in each entry, not its place in the
// list, ties it to a record of the delta.
void toWire(const std::vector<RecordError>& errors, const std::vector<RefreshedRow>& refreshed,
            appserver::ApplyReply* out) {
  for (const RecordError& e : errors) {
    appserver::RecordError* w = out->add_errors();
    w->set_index(e.index);
    w->set_kind(static_cast<appserver::UpdateKind>(static_cast<int>(e.kind)));
    w->set_message(e.message.toStdString());
  }
  for (const RefreshedRow& row : refreshed) {
    appserver::RefreshedRecord* w = out->add_refreshed();
    w->set_index(row.index);
    for (const FieldValue& f : row.values) {
      appserver::FieldValue* value = w->add_values();
      value->set_name(f.name.toStdString());
      toWire(f.value, value->mutable_value());
    }
  }
}

std::vector<RecordError> fromWire(const appserver::ApplyReply& reply, std::vector<RefreshedRow>* refreshed) {
  std::vector<RecordError> errors;
  errors.reserve(static_cast<size_t>(reply.errors_size()));
  for (const appserver::RecordError& e : reply.errors()) {
    errors.push_back({e.index(), kindOf(e.kind()), QString::fromStdString(e.message())});
  }
  if (refreshed) {
    // Rows left from an earlier reply are dropped even when this one brings none. A null pointer
    // means the caller does not want them, and the errors are returned either way.
    refreshed->clear();
    for (const appserver::RefreshedRecord& r : reply.refreshed()) {
      RefreshedRow row{r.index(), {}};
      row.values.reserve(static_cast<size_t>(r.values_size()));
      for (const appserver::FieldValue& f : r.values()) {
        row.values.push_back({QString::fromStdString(f.name()), fromWire(f.value())});
      }
      refreshed->push_back(std::move(row));
    }
  }
  return errors;
}

}  // namespace zentio::server::rpc
