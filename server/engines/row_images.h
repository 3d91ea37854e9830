#pragma once

// The before-images of a group change as the SQLite engine keeps them: the rows one statement updated or
// deleted, per table and kind of change, packed into chunks (one ZN_IMAGE row each) so that keeping them costs a
// small part of the change itself. An updated row keeps only the columns that changed, with its key after the
// change and a hash of the whole row after it, which tells at undo whether anyone changed the row since; a
// deleted row keeps every column.

#include "db/variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace zentio::server {

// A table's shape as its images use it: its columns in order and the positions of its key columns.
struct ImageTable {
  QString name;  // upper case
  QStringList columns;
  std::vector<int> key;  // empty: the table has no primary key
};

struct RowImage {
  std::vector<int> columns;         // updated: the columns that changed; deleted: every column
  std::vector<db::Variant> before;  // their values before the change
  std::vector<db::Variant> key;     // the key's values after the change (updated) or before it (deleted)
  QByteArray after;                 // updated: the hash of the whole row after the change
};

struct RowImageChunk {
  ImageTable table;
  char kind = 'U';  // 'U' updated rows, 'D' deleted rows
  std::vector<RowImage> rows;
};

// The packed rows of a chunk, written value by value as the engine hands them over (no conversion on the way):
// per row the count of columns kept, their positions, their values, the count of key values, the key values and
// the hash. Values are nulls, 64-bit integers, doubles, UTF-8 texts and byte strings, as the engine stored them.
class PackedRows {
 public:
  void count(std::uint32_t n) { raw(&n, sizeof n); }
  void null() { tag(kNull); }
  void integer(std::int64_t v) {
    tag(kInteger);
    raw(&v, sizeof v);
  }
  void real(double v) {
    tag(kReal);
    raw(&v, sizeof v);
  }
  void text(const char* data, std::uint32_t size) { sized(kText, data, size); }
  void bytes(const char* data, std::uint32_t size) { sized(kBytes, data, size); }
  void hash(const unsigned char* data, std::uint8_t size) {
    raw(&size, 1);
    if (size > 0) raw(data, size);
  }
  void endRow() { ++rows_; }
  std::uint32_t rows() const { return rows_; }
  const QByteArray& data() const { return data_; }

  enum Tag : std::uint8_t { kNull = 0, kInteger = 1, kReal = 2, kText = 3, kBytes = 4 };

 private:
  void tag(std::uint8_t t) { data_.append(static_cast<char>(t)); }
  void raw(const void* p, std::size_t n) { data_.append(static_cast<const char*>(p), static_cast<qsizetype>(n)); }
  void sized(std::uint8_t t, const char* p, std::uint32_t n) {
    tag(t);
    raw(&n, sizeof n);
    if (n > 0) raw(p, n);
  }
  QByteArray data_;
  std::uint32_t rows_ = 0;
};

// A chunk as stored in ZN_IMAGE.DAT_IMAG: the table's shape, the kind and the packed rows.
QByteArray encodeChunk(const ImageTable& table, char kind, const PackedRows& rows);
// Throws std::runtime_error for bytes that are not a chunk.
RowImageChunk decodeChunk(const QByteArray& bytes);

}  // namespace zentio::server
