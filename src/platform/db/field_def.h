#pragma once

#include "db/field_type.h"

#include <QString>

namespace zentio::db {

// A stored column: what the server's metadata or a local definition says about it.
struct FieldDef {
  QString name;
  FieldType type = FieldType::Unknown;
  int size = 0;
  bool required = false;
  bool inKey = false;
  bool readOnly = false;
};

}  // namespace zentio::db
