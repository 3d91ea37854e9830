#pragma once

// The suite's tables described once and written as DDL for each engine, so that SQLite and PostgreSQL carry the
// same columns, keys and limits.

#include "engines/database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zentio::server::schema {

using ColType = ColumnKind;

struct ColumnDef {
  QString name;
  ColType type = ColType::Text;
  int size = 0;  // characters, for Text
  bool notNull = false;
};

struct TableDef {
  QString name;
  std::vector<ColumnDef> columns;
  QStringList primaryKey;  // empty: the table has none (append-only tables)
};

// CREATE TABLE IF NOT EXISTS for the engine. On SQLite every typed column gets a CHECK on its storage class and
// text columns a CHECK on their length, so a wrong type or an over-long text fails there as it does on PostgreSQL.
QString createTableSql(const TableDef& table, EngineKind engine);

// Column helpers that keep the table lists readable.
inline ColumnDef text(const char* name, int size, bool notNull = false) {
  return {name, ColType::Text, size, notNull};
}
inline ColumnDef memo(const char* name) {
  return {name, ColType::Memo, 0, false};
}
inline ColumnDef smallint(const char* name, bool notNull = false) {
  return {name, ColType::SmallInt, 0, notNull};
}
inline ColumnDef integer(const char* name, bool notNull = false) {
  return {name, ColType::Integer, 0, notNull};
}
inline ColumnDef bigint(const char* name, bool notNull = false) {
  return {name, ColType::BigInt, 0, notNull};
}
inline ColumnDef number(const char* name, bool notNull = false) {
  return {name, ColType::Float, 0, notNull};
}
inline ColumnDef timestamp(const char* name, bool notNull = false) {
  return {name, ColType::DateTime, 0, notNull};
}
inline ColumnDef blob(const char* name) {
  return {name, ColType::Blob, 0, false};
}

// The suite's tables (first schema version) and the server's own tables.
std::vector<TableDef> suiteTables();
std::vector<TableDef> serverTables();

}  // namespace zentio::server::schema
