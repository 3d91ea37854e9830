#pragma once

// What an open answers and what a statement takes: the columns and rows of a result, and named parameters.

#include "db/field_type.h"
#include "db/variant.h"

#include <QString>

#include <vector>

namespace zentio::server {

struct ColumnInfo {
  QString name;
  db::FieldType type = db::FieldType::Unknown;
  int size = 0;  // characters for text columns, 0 otherwise
  bool required = false;
  bool inKey = false;
};

struct Param {
  QString name;  // without the colon
  db::Variant value;
  db::FieldType type = db::FieldType::Unknown;  // Unknown: taken from the value
};

struct QueryResult {
  std::vector<ColumnInfo> columns;
  std::vector<std::vector<db::Variant>> rows;
};

}  // namespace zentio::server
