#pragma once

// The changes a client dataset sends back to its provider, and the per-record answers for its reconcile step.

#include "db/variant.h"

#include <QString>

#include <vector>

namespace zentio::server {

// In the order of the dataset framework's update kinds.
enum class UpdateKind { Modify = 0, Insert = 1, Delete = 2 };

struct FieldValue {
  QString name;
  db::Variant value;
};

struct DeltaRecord {
  UpdateKind kind = UpdateKind::Modify;
  std::vector<FieldValue> original;  // values as read: modify and delete
  std::vector<FieldValue> changed;   // new values of the changed fields: modify and insert
};

// The stored row of an applied insert (defaults and trigger values included), by the record's delta position.
struct RefreshedRow {
  int index = 0;
  std::vector<FieldValue> values;
};

struct RecordError {
  int index = 0;  // position of the record in the delta
  UpdateKind kind = UpdateKind::Modify;
  QString message;
};

}  // namespace zentio::server
