#pragma once

// What a provider answers and what an apply sends: column definitions with rows, and the change log as a delta.

#include "db/field_def.h"
#include "db/variant.h"

#include <QString>

#include <vector>

namespace zentio::db {

struct DataPacket {
  std::vector<FieldDef> fields;
  std::vector<std::vector<Variant>> rows;
};

enum class UpdateKind { Modify, Insert, Delete };
enum class UpdateStatus { Unmodified, Modified, Inserted, Deleted };
// What a reconcile handler decides for a record the server refused.
enum class ReconcileAction { Skip, Abort, Merge, Correct, Cancel, Refresh };

struct DeltaRecord {
  UpdateKind kind = UpdateKind::Modify;
  // Values before the change (modify, delete) and after it (insert, modify), one per column.
  std::vector<Variant> original;
  std::vector<Variant> current;
  // Modify: which columns changed.
  std::vector<bool> changed;
};

struct Delta {
  std::vector<FieldDef> fields;
  std::vector<DeltaRecord> records;
};

// A record the server could not apply: its position in the delta and the database's message.
struct ApplyError {
  int recordIndex = 0;
  QString message;
};

// Values the database gave an applied record itself (a sequence, a default), by column name.
struct RefreshedRecord {
  int recordIndex = 0;
  std::vector<std::pair<QString, Variant>> values;
};

struct ApplyResult {
  std::vector<ApplyError> errors;  // empty: the whole delta was applied
  std::vector<RefreshedRecord> refreshed;
};

}  // namespace zentio::db
