#include "wire/open_reply_decoder.h"

#include "wire/value_codec.h"

#include "appserver.pb.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace zentio::server::rpc {

namespace {

// Wire types and the field numbers of the contract (appserver.proto).
enum : std::uint32_t { kVarint = 0, kFixed64 = 1, kLength = 2, kFixed32 = 5 };
enum : std::uint32_t { kReplyColumns = 1, kReplyRows = 2, kRowValues = 1 };
enum : std::uint32_t {
  kEmpty = 1,
  kNull = 2,
  kBool = 3,
  kInt16 = 4,
  kInt32 = 5,
  kInt64 = 6,
  kDouble = 7,
  kCurrency = 8,
  kText = 9,
  kDateTime = 10,
  kBytes = 11,
  kArray = 12,
};

[[noreturn]] void malformed() {
  throw std::invalid_argument("The server's open reply is malformed");
}

class Reader {
 public:
  Reader(const char* begin, const char* end) : at_(begin), end_(end) {}
  bool atEnd() const { return at_ == end_; }

  std::uint64_t varint() {
    std::uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at_ == end_) malformed();
      const auto byte = static_cast<std::uint8_t>(*at_++);
      value |= std::uint64_t{byte & 0x7Fu} << shift;
      if (!(byte & 0x80u)) return value;
    }
    malformed();
  }
  // A field's key: its number and wire type.
  std::pair<std::uint32_t, std::uint32_t> key() {
    const std::uint64_t k = varint();
    if (k >> 32) malformed();
    return {static_cast<std::uint32_t>(k >> 3), static_cast<std::uint32_t>(k & 7)};
  }
  // The bytes of a length-delimited field, which stay in the buffer.
  Reader nested() {
    const std::uint64_t length = varint();
    if (length > static_cast<std::uint64_t>(end_ - at_)) malformed();
    Reader inner(at_, at_ + length);
    at_ += length;
    return inner;
  }
  std::uint64_t fixed64() {
    if (end_ - at_ < 8) malformed();
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= std::uint64_t{static_cast<std::uint8_t>(at_[i])} << (8 * i);
    at_ += 8;
    return value;
  }
  void skip(std::uint32_t wireType) {
    switch (wireType) {
      case kVarint: varint(); return;
      case kFixed64: fixed64(); return;
      case kLength: nested(); return;
      case kFixed32:
        if (end_ - at_ < 4) malformed();
        at_ += 4;
        return;
      default: malformed();  // groups are not in the contract
    }
  }
  const char* begin() const { return at_; }
  std::size_t size() const { return static_cast<std::size_t>(end_ - at_); }

 private:
  const char* at_;
  const char* end_;
};

// The texts lately read in one column, so that a value repeated down the column (a company, a code, a flag) shares
// one string instead of allocating its own: a reply's rows often repeat most of their texts. A column whose texts
// rarely repeat stops being looked up.
class ColumnTexts {
 public:
  QString text(const char* utf8, std::size_t size) {
    if (off_ || size > kLongest) return QString::fromUtf8(utf8, static_cast<qsizetype>(size));
    ++looked_;
    for (Entry& e : recent_) {
      if (e.bytes.size() == size && std::memcmp(e.bytes.data(), utf8, size) == 0) {
        ++found_;
        return e.text;
      }
    }
    QString text = QString::fromUtf8(utf8, static_cast<qsizetype>(size));
    Entry& slot = recent_.size() < kKept ? recent_.emplace_back() : recent_[next_++ % kKept];
    slot.bytes.assign(utf8, size);
    slot.text = text;
    if (looked_ == kTrial && found_ * 4 < looked_) {
      off_ = true;
      recent_.clear();
    }
    return text;
  }

 private:
  static constexpr std::size_t kLongest = 64;
  static constexpr std::size_t kKept = 8;
  static constexpr int kTrial = 256;
  struct Entry {
    std::string bytes;
    QString text;
  };
  std::vector<Entry> recent_;
  std::size_t next_ = 0;
  int looked_ = 0;
  int found_ = 0;
  bool off_ = false;
};

db::Variant generalValue(const Reader& bytes) {
  appserver::Value value;
  if (!value.ParseFromArray(bytes.begin(), static_cast<int>(bytes.size()))) malformed();
  return fromWire(value);
}

// One Value message. A oneof keeps the last of its fields, as protobuf does.
db::Variant value(Reader in, ColumnTexts& texts) {
  const Reader whole = in;
  db::Variant out;
  while (!in.atEnd()) {
    const auto [field, wire] = in.key();
    const bool varintField = field >= kEmpty && field <= kDateTime && field != kDouble && field != kText;
    if (varintField && wire == kVarint) {
      const std::uint64_t v = in.varint();
      switch (field) {
        case kEmpty: out = db::Variant(); break;
        case kNull: out = db::Variant::null(); break;
        case kBool: out = db::Variant(v != 0); break;
        case kInt16: out = db::Variant(static_cast<std::int16_t>(static_cast<std::int32_t>(v))); break;
        case kInt32: out = db::Variant(static_cast<std::int32_t>(v)); break;
        case kInt64: out = db::Variant(static_cast<std::int64_t>(v)); break;
        case kCurrency: out = db::Variant(db::Currency{static_cast<std::int64_t>(v)}); break;
        case kDateTime: out = db::Variant::fromWallClock(static_cast<std::int64_t>(v)); break;
        default: break;
      }
    } else if (field == kDouble && wire == kFixed64) {
      const std::uint64_t bits = in.fixed64();
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      out = db::Variant(d);
    } else if ((field == kText || field == kBytes) && wire == kLength) {
      const Reader bytes = in.nested();
      const auto size = static_cast<qsizetype>(bytes.size());
      out = field == kText ? db::Variant(texts.text(bytes.begin(), bytes.size()))
                           : db::Variant(QByteArray(bytes.begin(), size));
    } else if (field == kArray && wire == kLength) {
      return generalValue(whole);
    } else if (field >= kEmpty && field <= kArray) {
      malformed();  // a known field with the wrong wire type
    } else {
      in.skip(wire);
    }
  }
  // A Value that says nothing is empty, as fromWire reads it.
  return out;
}

void row(Reader in, std::vector<ColumnTexts>& texts, std::vector<db::Variant>& out) {
  out.reserve(texts.size());
  while (!in.atEnd()) {
    const auto [field, wire] = in.key();
    if (field == kRowValues && wire == kLength) {
      // A row wider than the columns said reads its extra values without sharing.
      if (out.size() >= texts.size()) texts.emplace_back();
      out.push_back(value(in.nested(), texts[out.size()]));
    } else if (field == kRowValues)
      malformed();
    else
      in.skip(wire);
  }
}

ColumnInfo column(const Reader& bytes) {
  appserver::Column c;
  if (!c.ParseFromArray(bytes.begin(), static_cast<int>(bytes.size()))) malformed();
  return {QString::fromStdString(c.name()), fromWire(c.type()), c.size(), c.required(), c.in_key()};
}

}  // namespace

QueryResult decodeOpenReply(const char* data, std::size_t size) {
  QueryResult result;
  // A first pass counts the rows, so that the storage is reserved once.
  std::size_t rows = 0;
  for (Reader in(data, data + size); !in.atEnd();) {
    const auto [field, wire] = in.key();
    if (field == kReplyRows && wire == kLength) ++rows;
    in.skip(wire);
  }
  result.rows.reserve(rows);
  std::vector<ColumnTexts> texts;
  for (Reader in(data, data + size); !in.atEnd();) {
    const auto [field, wire] = in.key();
    if (field == kReplyColumns && wire == kLength) {
      result.columns.push_back(column(in.nested()));
    } else if (field == kReplyRows && wire == kLength) {
      if (texts.size() < result.columns.size()) texts.resize(result.columns.size());
      result.rows.emplace_back();
      row(in.nested(), texts, result.rows.back());
    } else if (field == kReplyColumns || field == kReplyRows) {
      malformed();
    } else {
      in.skip(wire);
    }
  }
  return result;
}

}  // namespace zentio::server::rpc
