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

struct RecordError {
  int index = 0;  // position of the record in the delta
  UpdateKind kind = UpdateKind::Modify;
  QString message;
};

}  // namespace zentio::server
