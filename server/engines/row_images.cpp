/*
 * Packs a table's shape and its changed rows into one run of bytes and reads them back.
 * encodeChunk writes the header and appends the bytes of PackedRows untouched; decodeChunk walks
 * the result through a Reader in the same order, so the three must change together. Numbers are
 * stored in the machine's own byte order. A failed check throws, so a caller never receives a
 * half-read chunk.
 */
#include "engines/row_images.h"

#include <cstring>
#include <stdexcept>

namespace zentio::server {

namespace {

constexpr std::uint32_t kChunkMark = 0x325a494d;  // "MIZ2"

void appendCount(QByteArray& out, std::uint32_t n) {
  out.append(reinterpret_cast<const char*>(&n), sizeof n);
}

void appendName(QByteArray& out, const QString& name) {
  const QByteArray utf8 = name.toUtf8();
  appendCount(out, static_cast<std::uint32_t>(utf8.size()));
  out.append(utf8);
}

class Reader {
 public:
  // Borrows the array's buffer without copying it, so the array must outlive the reader.
  explicit Reader(const QByteArray& bytes) : data_(bytes.constData()), size_(static_cast<std::size_t>(bytes.size())) {}
  template <class T>
  T number() {
    T v{};
    take(&v, sizeof v);
    return v;
  }
  // Callers reserve memory and loop by this number, so it is held to a limit before they see it.
  std::uint32_t count(std::uint32_t most) {
    const auto n = number<std::uint32_t>();
    if (n > most) fail("count");
    return n;
  }
  QByteArray chunk(std::size_t n) {
    need(n);
    QByteArray out(data_ + at_, static_cast<qsizetype>(n));
    at_ += n;
    return out;
  }
  QString name() { return QString::fromUtf8(chunk(count(4096))); }
  db::Variant value() {
    switch (number<std::uint8_t>()) {
      case PackedRows::kNull: return db::Variant::null();
      case PackedRows::kInteger: return db::Variant(number<std::int64_t>());
      case PackedRows::kReal: return db::Variant(number<double>());
      case PackedRows::kText: {
        const std::uint32_t n = count(0x7fffffff);
        need(n);
        db::Variant v(QString::fromUtf8(data_ + at_, static_cast<qsizetype>(n)));
        at_ += n;
        return v;
      }
      case PackedRows::kBytes: return db::Variant(chunk(count(0x7fffffff)));
      default: fail("value tag");
    }
  }
  bool atEnd() const { return at_ == size_; }

 private:
  [[noreturn]] static void fail(const char* what) {
    throw std::runtime_error(std::string("damaged row image: ") + what);
  }
  void need(std::size_t n) const {
    // Written as a subtraction because at_ never passes size_, so it cannot wrap, whereas at_ + n
    // could.
    if (n > size_ - at_) fail("truncated");
  }
  void take(void* out, std::size_t n) {
    need(n);
    // A copy rather than a cast, since values follow texts of any length and may be unaligned.
    std::memcpy(out, data_ + at_, n);
    at_ += n;
  }
  const char* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

QByteArray encodeChunk(const ImageTable& table, char kind, const PackedRows& rows) {
  QByteArray out;
  // The extra 1024 bytes are room for the header; a longer one only makes the array grow.
  out.reserve(rows.data().size() + 1024);
  appendCount(out, kChunkMark);
  appendName(out, table.name);
  appendCount(out, static_cast<std::uint32_t>(table.columns.size()));
  for (const QString& column : table.columns) appendName(out, column);
  appendCount(out, static_cast<std::uint32_t>(table.key.size()));
  for (const int k : table.key) appendCount(out, static_cast<std::uint32_t>(k));
  out.append(kind);
  appendCount(out, rows.rows());
  out.append(rows.data());
  return out;
}

RowImageChunk decodeChunk(const QByteArray& bytes) {
  Reader in(bytes);
  if (in.number<std::uint32_t>() != kChunkMark) throw std::runtime_error("damaged row image: not a chunk");
  RowImageChunk chunk;
  chunk.table.name = in.name();
  const std::uint32_t columns = in.count(100000);
  for (std::uint32_t i = 0; i < columns; ++i) chunk.table.columns << in.name();
  const std::uint32_t keys = in.count(columns);
  for (std::uint32_t i = 0; i < keys; ++i) {
    // With no columns, keys is 0 as well and the loop does not run, so columns - 1 never wraps
    // here. The positions of the kept columns below rely on the same rule.
    const std::uint32_t k = in.count(columns - 1);
    chunk.table.key.push_back(static_cast<int>(k));
  }
  chunk.kind = in.number<char>();
  const std::uint32_t rows = in.count(100000000);
  chunk.rows.reserve(rows);
  for (std::uint32_t r = 0; r < rows; ++r) {
    RowImage row;
    // One count covers two lists: with kept = 2 come two positions and then two values, so
    // columns[i] and before[i] belong together.
    const std::uint32_t kept = in.count(columns);
    row.columns.reserve(kept);
    for (std::uint32_t i = 0; i < kept; ++i) row.columns.push_back(static_cast<int>(in.count(columns - 1)));
    row.before.reserve(kept);
    for (std::uint32_t i = 0; i < kept; ++i) row.before.push_back(in.value());
    const std::uint32_t key = in.count(columns);
    row.key.reserve(key);
    for (std::uint32_t i = 0; i < key; ++i) row.key.push_back(in.value());
    // The hash carries a one-byte length, so it has at most 255 bytes; 0 leaves after empty.
    const auto size = in.number<std::uint8_t>();
    row.after = in.chunk(size);
    chunk.rows.push_back(std::move(row));
  }
  if (!in.atEnd()) throw std::runtime_error("damaged row image: trailing bytes");
  return chunk;
}

}  // namespace zentio::server
