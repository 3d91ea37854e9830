#include "engines/sqlite_row_images.h"

// The system library is built with the pre-update hook; its header declares it only on request.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sodium.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace zentio::server {

namespace {

// Rows per chunk: large enough that the images cost few inserts, small enough that one chunk stays small.
constexpr std::uint32_t kChunkRows = 2000;
constexpr std::size_t kHashSize = 20;

// Whole numbers hash and compare alike whether the engine holds them as integers or as reals (a NUMERIC column
// keeps 900.0 as 900), so a row read back hashes as it did in the hook.
bool wholeNumber(sqlite3_value* value, sqlite3_int64* out) {
  const int type = sqlite3_value_type(value);
  if (type == SQLITE_INTEGER) {
    *out = sqlite3_value_int64(value);
    return true;
  }
  if (type != SQLITE_FLOAT) return false;
  const double v = sqlite3_value_double(value);
  if (!(std::fabs(v) < 9.2e18) || std::trunc(v) != v) return false;
  *out = static_cast<sqlite3_int64>(v);
  return true;
}

// BLAKE2b on the stack: no allocation or lock per row.
class RowHash {
 public:
  RowHash() { crypto_generichash_init(&state_, nullptr, 0, kHashSize); }
  void add(const void* data, std::size_t size) {
    crypto_generichash_update(&state_, static_cast<const unsigned char*>(data), size);
  }
  void value(sqlite3_value* v) {
    sqlite3_int64 whole = 0;
    const int type = sqlite3_value_type(v);
    char tag = 'n';
    if (wholeNumber(v, &whole)) {
      tag = 'i';
      add(&tag, 1);
      add(&whole, sizeof whole);
      return;
    }
    switch (type) {
      case SQLITE_FLOAT: {
        tag = 'f';
        const double d = sqlite3_value_double(v);
        add(&tag, 1);
        add(&d, sizeof d);
        return;
      }
      case SQLITE_TEXT:
      case SQLITE_BLOB: {
        tag = type == SQLITE_TEXT ? 't' : 'b';
        const void* data =
            type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        const sqlite3_int64 size = sqlite3_value_bytes(v);
        add(&tag, 1);
        add(&size, sizeof size);
        if (data && size > 0) add(data, static_cast<std::size_t>(size));
        return;
      }
      default: add(&tag, 1); return;
    }
  }
  void result(unsigned char* out) { crypto_generichash_final(&state_, out, kHashSize); }

 private:
  crypto_generichash_state state_;
};

bool sameValue(sqlite3_value* a, sqlite3_value* b) {
  sqlite3_int64 x = 0, y = 0;
  const bool wa = wholeNumber(a, &x), wb = wholeNumber(b, &y);
  if (wa || wb) return wa && wb && x == y;
  const int type = sqlite3_value_type(a);
  if (type != sqlite3_value_type(b)) return false;
  switch (type) {
    case SQLITE_NULL: return true;
    case SQLITE_FLOAT: {
      const double da = sqlite3_value_double(a), db = sqlite3_value_double(b);
      // Bit for bit: a row changed since holds other bits, whatever the values compare as (-0.0, NaN).
      return std::bit_cast<std::uint64_t>(da) == std::bit_cast<std::uint64_t>(db);
    }
    default: {
      const void* pa = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(a)) : sqlite3_value_blob(a);
      const void* pb = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(b)) : sqlite3_value_blob(b);
      const int size = sqlite3_value_bytes(a);
      return size == sqlite3_value_bytes(b) && (size == 0 || std::memcmp(pa, pb, static_cast<std::size_t>(size)) == 0);
    }
  }
}

// The value as stored: its storage class decides, so that binding it again stores the same.
void pack(PackedRows& out, sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: out.integer(sqlite3_value_int64(value)); return;
    case SQLITE_FLOAT: out.real(sqlite3_value_double(value)); return;
    case SQLITE_TEXT:
      out.text(reinterpret_cast<const char*>(sqlite3_value_text(value)),
               static_cast<std::uint32_t>(sqlite3_value_bytes(value)));
      return;
    case SQLITE_BLOB:
      out.bytes(static_cast<const char*>(sqlite3_value_blob(value)),
                static_cast<std::uint32_t>(sqlite3_value_bytes(value)));
      return;
    default: out.null(); return;
  }
}

void rowHash(sqlite3_context* context, int count, sqlite3_value** values) {
  RowHash hash;
  for (int i = 0; i < count; ++i) hash.value(values[i]);
  unsigned char digest[kHashSize];
  hash.result(digest);
  sqlite3_result_blob(context, digest, static_cast<int>(kHashSize), SQLITE_TRANSIENT);
}

}  // namespace

SqliteRowImageRecorder::SqliteRowImageRecorder(QHash<QString, ImageTable> tables) : tables_(std::move(tables)) {
  if (sodium_init() < 0) failed_ = true;
}

void SqliteRowImageRecorder::assigned(const char* table, const char* column) {
  const QString name = QString::fromUtf8(table).toUpper();
  const auto shape = tables_.constFind(name);
  if (shape == tables_.constEnd()) return;
  std::vector<bool>& columns = assigned_[name];
  columns.resize(static_cast<std::size_t>(shape->columns.size()), false);
  const qsizetype at = shape->columns.indexOf(QString::fromUtf8(column).toUpper());
  if (at >= 0) columns[static_cast<std::size_t>(at)] = true;
  lastShape_ = nullptr;
}

PackedRows& SqliteRowImageRecorder::chunkFor(const ImageTable& table, char kind) {
  const std::pair<const ImageTable*, char> id{&table, kind};
  auto it = open_.find(id);
  if (it != open_.end() && it->second.rows.rows() >= kChunkRows) {
    done_.push_back({table.name, kind, encodeChunk(table, kind, it->second.rows)});
    open_.erase(it);
    it = open_.end();
  }
  if (it == open_.end()) it = open_.emplace(id, Open{}).first;
  return it->second.rows;
}

void SqliteRowImageRecorder::record(sqlite3* db, int op, const char* table) {
  if (op != SQLITE_UPDATE && op != SQLITE_DELETE) return;
  // A statement changes one table row after row: its shape is looked up once.
  if (!lastShape_ || lastTable_ != table) {
    const auto found = tables_.constFind(QString::fromUtf8(table).toUpper());
    if (found == tables_.constEnd()) {
      failed_ = true;
      return;
    }
    lastTable_ = table;
    lastShape_ = &*found;
    const auto columns = assigned_.constFind(found->name);
    lastAssigned_ = columns == assigned_.constEnd() ? nullptr : &*columns;
  }
  const ImageTable& shape = *lastShape_;
  const int count = sqlite3_preupdate_count(db);
  if (count != shape.columns.size()) {
    failed_ = true;
    return;
  }
  after_.assign(static_cast<std::size_t>(count), nullptr);
  old_.assign(static_cast<std::size_t>(count), nullptr);
  changed_.clear();
  if (op == SQLITE_DELETE) {
    for (int i = 0; i < count; ++i) {
      sqlite3_value* old = nullptr;
      if (sqlite3_preupdate_old(db, i, &old) != SQLITE_OK || !old) {
        failed_ = true;
        return;
      }
      old_[static_cast<std::size_t>(i)] = old;
      changed_.push_back(static_cast<std::uint32_t>(i));
    }
  } else {
    RowHash hash;
    for (int i = 0; i < count; ++i) {
      sqlite3_value* was = nullptr;
      sqlite3_value* now = nullptr;
      // A column the statement does not assign has its old value after the change; without the list (a change
      // made by a trigger) every column is read.
      const bool assigned = !lastAssigned_ || (*lastAssigned_)[static_cast<std::size_t>(i)];
      if (sqlite3_preupdate_old(db, i, &was) != SQLITE_OK || !was ||
          (assigned && (sqlite3_preupdate_new(db, i, &now) != SQLITE_OK || !now))) {
        failed_ = true;
        return;
      }
      if (!assigned) now = was;
      after_[static_cast<std::size_t>(i)] = now;
      old_[static_cast<std::size_t>(i)] = was;
      hash.value(now);
      // Without a key the whole row is kept, to be found again by all its values.
      if (shape.key.empty() || (assigned && !sameValue(was, now))) changed_.push_back(static_cast<std::uint32_t>(i));
    }
    unsigned char digest[kHashSize];
    hash.result(digest);
    PackedRows& out = chunkFor(shape, 'U');
    out.count(static_cast<std::uint32_t>(changed_.size()));
    for (const std::uint32_t c : changed_) out.count(c);
    for (const std::uint32_t c : changed_) pack(out, old_[c]);
    out.count(static_cast<std::uint32_t>(shape.key.size()));
    for (const int k : shape.key) pack(out, after_[static_cast<std::size_t>(k)]);
    out.hash(digest, kHashSize);
    out.endRow();
    ++rows_;
    return;
  }
  PackedRows& out = chunkFor(shape, 'D');
  out.count(static_cast<std::uint32_t>(changed_.size()));
  for (const std::uint32_t c : changed_) out.count(c);
  for (const std::uint32_t c : changed_) pack(out, old_[c]);
  out.count(static_cast<std::uint32_t>(shape.key.size()));
  for (const int k : shape.key) pack(out, old_[static_cast<std::size_t>(k)]);
  out.hash(nullptr, 0);
  out.endRow();
  ++rows_;
}

std::vector<PackedChunk> SqliteRowImageRecorder::take() {
  std::vector<PackedChunk> chunks = std::move(done_);
  done_.clear();
  for (auto& [id, open] : open_)
    chunks.push_back({id.first->name, id.second, encodeChunk(*id.first, id.second, open.rows)});
  open_.clear();
  rows_ = 0;
  return chunks;
}

int installRowHashFunction(sqlite3* db) {
  if (sodium_init() < 0) return SQLITE_ERROR;
  return sqlite3_create_function_v2(db, "zn_huella", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &rowHash, nullptr,
                                    nullptr, nullptr);
}

}  // namespace zentio::server
