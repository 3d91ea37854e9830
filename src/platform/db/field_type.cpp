/*
 * Translates field types to their names and back by a linear search of one shared table. Either
 * search answers Unknown when nothing matches.
 */
#include "db/field_type.h"

#include <cstring>
#include <iterator>

namespace zentio::db {

namespace {
struct TypeName {
  FieldType type;
  const char* name;
};
// Needs one row per FieldType with a name of its own: a type left out would be named "Unknown" and
// could not be read back.
constexpr TypeName kNames[] = {
    {FieldType::Unknown, "Unknown"},     {FieldType::String, "String"},
    {FieldType::FixedChar, "FixedChar"}, {FieldType::WideString, "WideString"},
    {FieldType::SmallInt, "SmallInt"},   {FieldType::Integer, "Integer"},
    {FieldType::LargeInt, "LargeInt"},   {FieldType::Float, "Float"},
    {FieldType::Currency, "Currency"},   {FieldType::BCD, "BCD"},
    {FieldType::Boolean, "Boolean"},     {FieldType::Date, "Date"},
    {FieldType::Time, "Time"},           {FieldType::DateTime, "DateTime"},
    {FieldType::Memo, "Memo"},           {FieldType::FmtMemo, "FmtMemo"},
    {FieldType::Blob, "Blob"},           {FieldType::Graphic, "Graphic"},
};
}  // namespace

const char* fieldTypeName(FieldType type) {
  for (const auto& entry : kNames)
    if (entry.type == type) return entry.name;
  return "Unknown";
}

// The match is exact and case-sensitive, so "integer" gives Unknown; strcmp needs a non-null name.
FieldType fieldTypeFromName(const char* name) {
  for (const auto& entry : kNames)
    if (std::strcmp(entry.name, name) == 0) return entry.type;
  return FieldType::Unknown;
}

}  // namespace zentio::db
