// The statement reader against SQLite's own tokenizer: the ":NAME" parameters the reader finds outside quoted
// text and comments are the ones SQLite binds, and the rewritten statement has one "?N" slot per name.
// Sections and words must take any text without crashing.

#include "fuzz_support.h"

#include "engines/sql_text.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>

namespace sql = zentio::server::sql;
using zentio::fuzz::broken;
using zentio::server::EngineKind;

namespace {

sqlite3* database() {
  static sqlite3* db = [] {
    sqlite3* opened = nullptr;
    if (sqlite3_open(":memory:", &opened) != SQLITE_OK) broken("sqlite3_open");
    const char* schema =
        "CREATE TABLE NM_VOREL(COD_EMPR INTEGER, COD_EMPL INTEGER, NOM_EMPL TEXT, FEC_SOLI TEXT);"
        "CREATE TABLE GN_EMPRE(COD_EMPR INTEGER, NOM_EMPR TEXT);"
        "CREATE TABLE T(A, B, C);";
    if (sqlite3_exec(opened, schema, nullptr, nullptr, nullptr) != SQLITE_OK) broken("schema");
    return opened;
  }();
  return db;
}

void checkSegments(const QString& text) {
  qsizetype at = 0;
  for (const sql::Segment& segment : sql::split(text)) {
    ZENTIO_FUZZ_CHECK(segment.begin == at && segment.end > segment.begin, text);
    at = segment.end;
  }
  ZENTIO_FUZZ_CHECK(at == text.size(), text);
}

// A ":NAME" parameter in the form the reader means: a letter or '_' then letters, digits and '_'. SQLite also reads
// "?", "?N", "@N", "$N", ":1" and names with '$' or "::" in them, which client statements do not use.
bool plainName(const char* name) {
  if (name == nullptr || name[0] != ':') return false;
  const unsigned char first = static_cast<unsigned char>(name[1]);
  if (!(std::isalpha(first) || first == '_')) return false;
  for (const char* p = name + 1; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!(std::isalnum(c) || c == '_')) return false;
  }
  return true;
}

bool blank(const char* tail) {
  for (; *tail; ++tail)
    if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';') return false;
  return true;
}

// False when SQLite refuses the text or it holds more than one statement.
struct Prepared {
  sqlite3_stmt* statement = nullptr;
  ~Prepared() { sqlite3_finalize(statement); }
};

bool prepare(const QByteArray& utf8, Prepared& out) {
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(database(), utf8.constData(), static_cast<int>(utf8.size()), &out.statement, &tail) !=
          SQLITE_OK ||
      out.statement == nullptr)
    return false;
  return blank(tail);
}

void checkParametersAgainstSqlite(const QString& text) {
  // SQLite's tokenizer stops at a NUL; the reader does not.
  if (text.contains(QChar(0)) || text.size() > 4000) return;
  Prepared original;
  if (!prepare(text.toUtf8(), original)) return;
  QStringList theirs;
  const int count = sqlite3_bind_parameter_count(original.statement);
  for (int i = 1; i <= count; ++i) {
    const char* name = sqlite3_bind_parameter_name(original.statement, i);
    if (!plainName(name)) return;
    const QString upper = QString::fromUtf8(name + 1).toUpper();
    if (!theirs.contains(upper)) theirs << upper;
  }
  const sql::Placeholders ours = sql::placeholders(text, EngineKind::Sqlite);
  QStringList mine = ours.names;
  std::sort(theirs.begin(), theirs.end());
  std::sort(mine.begin(), mine.end());
  ZENTIO_FUZZ_CHECK(mine == theirs, text + QStringLiteral("\nreader: ") + mine.join(u',') +
                                        QStringLiteral("\nsqlite: ") + theirs.join(u','));
  Prepared rewritten;
  ZENTIO_FUZZ_CHECK(prepare(ours.statement.toUtf8(), rewritten), ours.statement);
  ZENTIO_FUZZ_CHECK(sqlite3_bind_parameter_count(rewritten.statement) == ours.names.size(), ours.statement);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = zentio::fuzz::textOf(data, size);
  checkSegments(text);
  sql::words(text);
  sql::firstFromTable(text);
  for (const EngineKind engine : {EngineKind::Sqlite, EngineKind::Postgres}) {
    sql::placeholders(text, engine);
    try {
      sql::resolveSections(text, engine);
    } catch (const sql::StatementRefused&) {
    }
  }
  checkParametersAgainstSqlite(text);
  return 0;
}
