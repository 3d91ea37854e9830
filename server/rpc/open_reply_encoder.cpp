/*
 * Writes an open's reply straight into protobuf wire format, without building a message object for
 * each value. Values are appended to row_, each wrapped as a length-prefixed Value; endRow() then
 * copies the row into out_ behind its own length, and columns() writes to out_ directly. The tags
 * have to agree with appserver.proto, since nothing here checks them against it.
 */
#include "rpc/open_reply_encoder.h"

#include "wire/value_codec.h"

#include <cstring>

namespace zentio::server::rpc {

namespace {

// Field numbers of the contract (appserver.proto), with their wire types.
enum : unsigned {
  kWireVarint = 0,
  kWireFixed64 = 1,
  kWireLength = 2,
};
// The field number sits above the three bits of the wire type: tag(5, kWireVarint) is 40. Tags are
// written as one byte in the row code, which holds for field numbers up to 15.
constexpr unsigned tag(unsigned field, unsigned wire) {
  return field << 3 | wire;
}
constexpr unsigned kReplyColumns = tag(1, kWireLength);
constexpr unsigned kReplyRows = tag(2, kWireLength);
constexpr unsigned kRowValues = tag(1, kWireLength);
constexpr unsigned kValueNull = tag(2, kWireVarint);
constexpr unsigned kValueBool = tag(3, kWireVarint);
constexpr unsigned kValueInt16 = tag(4, kWireVarint);
constexpr unsigned kValueInt32 = tag(5, kWireVarint);
constexpr unsigned kValueInt64 = tag(6, kWireVarint);
constexpr unsigned kValueDouble = tag(7, kWireFixed64);
constexpr unsigned kValueCurrency = tag(8, kWireVarint);
constexpr unsigned kValueText = tag(9, kWireLength);
constexpr unsigned kValueDateTime = tag(10, kWireVarint);
constexpr unsigned kValueBytes = tag(11, kWireLength);

// Must count exactly the bytes putVarint() writes, because lengths are written before the values:
// 300 takes 2.
std::size_t varintSize(std::uint64_t v) {
  std::size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

// Seven bits a byte, lowest first, with the high bit set on all but the last: 300 becomes AC 02.
// The cast drops the bits above the byte.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Negative 32-bit integers travel sign-extended to 64 bits, as protobuf writes int32 fields.
std::uint64_t signExtended(std::int64_t v) {
  return static_cast<std::uint64_t>(v);
}

// `field` is the complete tag from tag(), not the bare field number.
void putMessage(std::string& out, unsigned field, const std::string& bytes) {
  putVarint(out, field);
  putVarint(out, bytes.size());
  out.append(bytes);
}

}  // namespace

// The length covers the value's tag byte and its varint. An int32 of 5 is written as 0A 02 28 05:
// row tag, length 2, value tag, value. A negative number takes ten varint bytes.
void OpenReplyEncoder::varintValue(unsigned valueTag, std::uint64_t value) {
  row_.push_back(static_cast<char>(kRowValues));
  putVarint(row_, 1 + varintSize(value));
  row_.push_back(static_cast<char>(valueTag));
  putVarint(row_, value);
}

// The outer length counts the tag byte, the size varint and the data: 3 bytes of text give 1 + 1 +
// 3 = 5. An empty text is still written, with size 0, so it stays distinct from null.
void OpenReplyEncoder::lengthValue(unsigned valueTag, const char* data, std::size_t size) {
  row_.push_back(static_cast<char>(kRowValues));
  putVarint(row_, 1 + varintSize(size) + size);
  row_.push_back(static_cast<char>(valueTag));
  putVarint(row_, size);
  row_.append(data, size);
}

// A nested message needs its length in front, which is known only when the row is complete; that
// is why values gather in row_ first.
void OpenReplyEncoder::endRow() {
  out_.push_back(static_cast<char>(kReplyRows));
  putVarint(out_, row_.size());
  out_.append(row_);
}

void OpenReplyEncoder::null() {
  varintValue(kValueNull, 1);
}
void OpenReplyEncoder::boolean(bool value) {
  varintValue(kValueBool, value ? 1 : 0);
}
void OpenReplyEncoder::int16(std::int16_t value) {
  varintValue(kValueInt16, signExtended(value));
}
void OpenReplyEncoder::int32(std::int32_t value) {
  varintValue(kValueInt32, signExtended(value));
}
void OpenReplyEncoder::int64(std::int64_t value) {
  varintValue(kValueInt64, signExtended(value));
}

void OpenReplyEncoder::real(double value) {
  std::uint64_t bits = 0;
  // memcpy takes the bit pattern of the double without breaking the aliasing rules.
  std::memcpy(&bits, &value, sizeof bits);
  row_.push_back(static_cast<char>(kRowValues));
  // The length is fixed: one tag byte and eight bytes of data.
  row_.push_back(9);
  row_.push_back(static_cast<char>(kValueDouble));
  for (int i = 0; i < 8; ++i) row_.push_back(static_cast<char>(bits >> (8 * i)));  // little-endian
}

void OpenReplyEncoder::text(const char* utf8, std::size_t size) {
  lengthValue(kValueText, utf8, size);
}
void OpenReplyEncoder::bytes(const char* data, std::size_t size) {
  lengthValue(kValueBytes, data, size);
}

void OpenReplyEncoder::dateTime(std::int64_t wallClockMsecs) {
  varintValue(kValueDateTime, signExtended(wallClockMsecs));
}

void OpenReplyEncoder::variant(const db::Variant& value) {
  // The kinds an engine gives are written here; only arrays and empty values build a message.
  switch (value.kind()) {
    case db::Variant::Kind::Null: return null();
    case db::Variant::Kind::Bool: return boolean(value.toBool());
    case db::Variant::Kind::Int16: return int16(value.toInt16());
    case db::Variant::Kind::Int32: return int32(value.toInt());
    case db::Variant::Kind::Int64: return int64(value.toInt64());
    case db::Variant::Kind::Double: return real(value.toDouble());
    case db::Variant::Kind::Currency: return varintValue(kValueCurrency, signExtended(value.toCurrency().units));
    case db::Variant::Kind::DateTime: return dateTime(wallClockMsecs(value.toDateTime()));
    case db::Variant::Kind::Text: {
      // Held in a local, so the bytes live until text() has copied them into the row.
      const QByteArray utf8 = value.toString().toUtf8();
      return text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    }
    case db::Variant::Kind::Bytes: {
      const QByteArray data = value.toBytes();
      return bytes(data.constData(), static_cast<std::size_t>(data.size()));
    }
    case db::Variant::Kind::Empty:
    case db::Variant::Kind::Array: break;
  }
  // The slower way through the codec gives the same wrapping as the direct writers, so both kinds
  // can be mixed in one row.
  appserver::Value wire;
  toWire(value, &wire);
  putMessage(row_, kRowValues, wire.SerializeAsString());
}

// Goes through a real message, since there is one per column and not one per value. Columns keep
// the order of the vector, which the values of each row have to follow.
void OpenReplyEncoder::columns(std::vector<ColumnInfo> columns) {
  for (const ColumnInfo& c : columns) {
    appserver::Column wire;
    wire.set_name(c.name.toStdString());
    wire.set_type(toWire(c.type));
    wire.set_size(c.size);
    wire.set_required(c.required);
    wire.set_in_key(c.inKey);
    putMessage(out_, kReplyColumns, wire.SerializeAsString());
  }
}

}  // namespace zentio::server::rpc
