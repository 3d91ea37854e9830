#pragma once

struct sqlite3;

namespace zentio::server {

// Registers on one SQLite connection the functions the suite's statements rely on. UPPER is replaced: the built-in
// one turns a number into text (so UPPER(COD_EMPR) = :PSM_COD_EMPR never matches a small-integer parameter) and
// folds only ASCII letters (names carry "ñ" and accents). Call it for every connection the engine opens, before
// the first statement. Returns an SQLite result code.
int installSqliteFunctions(sqlite3* db);

}  // namespace zentio::server
