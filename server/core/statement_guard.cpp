/*
 * Decides whether SQL text sent by a client may run, and hands back the text to execute.
 * checkClientStatement first lets withoutFinalSemicolon cut the text down to one statement, then
 * tests its opening word against the declared use and every word against the refused words and
 * table names. Each refusal is thrown as sql::StatementRefused, so a normal return means that all
 * the checks passed. No state is kept between calls except the constant word set.
 */
#include "core/statement_guard.h"

#include "core/sql_text.h"

#include <QSet>

namespace zentio::server {

namespace {

// Schema changes, engine administration and the functions that read files, run text as SQL or change settings.
const QSet<QString>& refusedWords() {
  // Built once, on the first call. Lookups compare whole upper-case words, so CREATE does not
  // match a column named CREATED_AT.
  static const QSet<QString> words = {
      QStringLiteral("CREATE"),
      QStringLiteral("ALTER"),
      QStringLiteral("DROP"),
      QStringLiteral("TRUNCATE"),
      QStringLiteral("ATTACH"),
      QStringLiteral("DETACH"),
      QStringLiteral("PRAGMA"),
      QStringLiteral("VACUUM"),
      QStringLiteral("REINDEX"),
      QStringLiteral("GRANT"),
      QStringLiteral("REVOKE"),
      QStringLiteral("COPY"),
      QStringLiteral("LOAD_EXTENSION"),
      QStringLiteral("SET_CONFIG"),
      QStringLiteral("PG_READ_FILE"),
      QStringLiteral("PG_READ_BINARY_FILE"),
      QStringLiteral("PG_LS_DIR"),
      QStringLiteral("PG_STAT_FILE"),
      QStringLiteral("LO_IMPORT"),
      QStringLiteral("LO_EXPORT"),
      QStringLiteral("PG_TERMINATE_BACKEND"),
      QStringLiteral("PG_CANCEL_BACKEND"),
      QStringLiteral("PG_RELOAD_CONF"),
      QStringLiteral("PG_ROTATE_LOGFILE"),
      QStringLiteral("PG_SLEEP"),
      QStringLiteral("DBLINK"),
      QStringLiteral("DBLINK_EXEC"),
      QStringLiteral("QUERY_TO_XML"),
      QStringLiteral("QUERY_TO_XMLSCHEMA"),
      QStringLiteral("QUERY_TO_XML_AND_XMLSCHEMA"),
      QStringLiteral("TABLE_TO_XML"),
      QStringLiteral("TABLE_TO_XMLSCHEMA"),
      QStringLiteral("TABLE_TO_XML_AND_XMLSCHEMA"),
      QStringLiteral("CURSOR_TO_XML"),
      QStringLiteral("SCHEMA_TO_XML"),
      QStringLiteral("DATABASE_TO_XML"),
      QStringLiteral("SCHEMA_TO_XML_AND_XMLSCHEMA"),
      QStringLiteral("DATABASE_TO_XML_AND_XMLSCHEMA"),
  };
  return words;
}

// Walks the segments and remembers the first ';' found in code; one inside quoted text does not
// count. "SELECT 1; -- done" becomes "SELECT 1", while "SELECT 1; SELECT 2" and "SELECT 1;;" are
// refused. Without a ';' the text comes back unchanged, comments included.
QString withoutFinalSemicolon(const QString& statement) {
  const std::vector<sql::Segment> segments = sql::split(statement);
  qsizetype cut = -1;
  for (const sql::Segment& seg : segments) {
    if (!seg.terminated) throw sql::StatementRefused(QStringLiteral("Unterminated quoted text or comment"));
    if (seg.kind == sql::SegmentKind::Comment) continue;
    for (qsizetype i = seg.begin; i < seg.end; ++i) {
      const QChar c = statement[i];
      if (cut >= 0) {
        // Quoted text after the cut is refused too, because only comments were skipped above.
        if (!c.isSpace()) throw sql::StatementRefused(QStringLiteral("Only one statement per call is allowed"));
      } else if (seg.kind == sql::SegmentKind::Code && c == u';') {
        cut = i;
      }
    }
  }
  return cut < 0 ? statement : statement.left(cut);
}

}  // namespace

// The comparison is exact, so a lower-case name returns false.
bool isProtectedTable(const QString& upperName) {
  return upperName == u"ZN_CLAVE" || upperName == u"ZN_SESION" || upperName == u"ZN_INTEN" || upperName == u"ZN_APLIC";
}

QString checkClientStatement(const QString& statement, StatementUse use) {
  QString single = withoutFinalSemicolon(statement);
  const QStringList words = sql::words(single);
  // Also keeps words.first() below from being called on an empty list, as with a lone ";".
  if (words.isEmpty()) throw sql::StatementRefused(QStringLiteral("Empty statement"));
  const QString& first = words.first();
  if (use == StatementUse::Read && first != u"SELECT" && first != u"WITH") {
    throw sql::StatementRefused(QStringLiteral("Only SELECT statements can be opened (found %1)").arg(first));
  }
  if (use == StatementUse::Write && first != u"INSERT" && first != u"UPDATE" && first != u"DELETE") {
    throw sql::StatementRefused(
        QStringLiteral("Only INSERT, UPDATE or DELETE statements can be run (found %1)").arg(first));
  }
  for (const QString& word : words) {
    if (refusedWords().contains(word) || word.startsWith(u"PRAGMA_")) {
      throw sql::StatementRefused(QStringLiteral("Client statements may not use %1").arg(word));
    }
    if (isProtectedTable(word)) {
      throw sql::StatementRefused(QStringLiteral("Table %1 is not accessible to client statements").arg(word));
    }
    // The server's own tables (grants, settings) change only through the server's methods.
    if (use == StatementUse::Write && word.startsWith(u"ZN_")) {
      throw sql::StatementRefused(QStringLiteral("Table %1 cannot be changed by client statements").arg(word));
    }
  }
  return single;
}

}  // namespace zentio::server
