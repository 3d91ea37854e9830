#pragma once

namespace zentio::db {

// The data types a field can have, as datasets and the server's column metadata describe them.
enum class FieldType {
  Unknown,
  String,      // variable-length text
  FixedChar,   // fixed-length text
  WideString,  // text, wide characters
  SmallInt,    // 16-bit integer
  Integer,     // 32-bit integer
  LargeInt,    // 64-bit integer
  Float,       // double
  Currency,    // fixed point, four decimals
  BCD,         // decimal with precision and scale
  Boolean,
  Date,
  Time,
  DateTime,
  Memo,
  FmtMemo,  // formatted (rich text) memo
  Blob,
  Graphic,  // picture bytes
};

const char* fieldTypeName(FieldType type);
// Inverse of fieldTypeName; Unknown for a name it does not know.
FieldType fieldTypeFromName(const char* name);

}  // namespace zentio::db
