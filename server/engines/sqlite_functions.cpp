/*
 * Replaces SQLite's upper() on a connection with one built on Qt's Unicode case mapping.
 */
#include "engines/sqlite_functions.h"

#include <QString>

#include <sqlite3.h>

namespace zentio::server {

namespace {

void upperFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
  if (argc != 1) return;
  sqlite3_value* value = argv[0];
  if (sqlite3_value_type(value) != SQLITE_TEXT) {
    sqlite3_result_value(context, value);  // numbers, null and blobs pass unchanged
    return;
  }
  // The text is fetched before its byte count, because sqlite3_value_text may convert the value
  // and change its length.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  const QByteArray upper = QString::fromUtf8(text, sqlite3_value_bytes(value)).toUpper().toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since upper is destroyed on return.
  sqlite3_result_text(context, upper.constData(), static_cast<int>(upper.size()), SQLITE_TRANSIENT);
}

}  // namespace

int installSqliteFunctions(sqlite3* db) {
  return sqlite3_create_function_v2(db, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, upperFunction, nullptr,
                                    nullptr, nullptr);
}

}  // namespace zentio::server
