#pragma once

// SQLite's side of the before-images: the pre-update hook hands every row a client statement updates or deletes
// to a recorder, which packs its image (see row_images.h); zn_huella gives the same hash of a row as it is now.

#include "engines/row_images.h"

#include <QHash>

#include <cstdint>
#include <map>
#include <string>

struct sqlite3;
struct sqlite3_value;

namespace zentio::server {

// A chunk ready for ZN_IMAGE.
struct PackedChunk {
  QString table;
  char kind = 'U';
  QByteArray bytes;
};

class SqliteRowImageRecorder {
 public:
  // `tables`: the shapes of the tables the statements may change, by upper-case name.
  explicit SqliteRowImageRecorder(QHash<QString, ImageTable> tables);
  // From the authoriser while the statement is prepared: a column the statement assigns. The others keep their
  // value in every row it updates, so only these are read after the change (reading all would cost a copy each).
  void assigned(const char* table, const char* column);
  // From the pre-update hook, for op SQLITE_UPDATE or SQLITE_DELETE (others are not kept).
  void record(sqlite3* db, int op, const char* table);
  // The chunks kept so far; the recorder starts empty again.
  std::vector<PackedChunk> take();
  std::int64_t rows() const { return rows_; }
  // A change the recorder could not keep (a table of unknown shape): the statement must not stand.
  bool failed() const { return failed_; }

 private:
  struct Open {
    PackedRows rows;
  };
  PackedRows& chunkFor(const ImageTable& table, char kind);

  QHash<QString, ImageTable> tables_;
  QHash<QString, std::vector<bool>> assigned_;  // by table: the columns the statement assigns
  std::string lastTable_;
  const ImageTable* lastShape_ = nullptr;
  const std::vector<bool>* lastAssigned_ = nullptr;
  std::vector<PackedChunk> done_;
  std::map<std::pair<const ImageTable*, char>, Open> open_;  // by table and kind
  std::vector<sqlite3_value*> after_;                        // reused row after row
  std::vector<sqlite3_value*> old_;
  std::vector<std::uint32_t> changed_;
  std::int64_t rows_ = 0;
  bool failed_ = false;
};

// Registers zn_huella(v1, v2, ...): the hash of a row's values that the recorder keeps for it after an update.
int installRowHashFunction(sqlite3* db);

}  // namespace zentio::server
