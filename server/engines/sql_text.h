#pragma once

// Reading statement text as the engines do: quoted text, quoted identifiers and comments are recognised so that
// nothing inside them is ever taken for a parameter, a section marker or a keyword.

#include "engines/database.h"
#include "engines/dialect.h"

#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace zentio::server::sql {

// A statement the server refuses before it reaches the database; the message is the answer the client gets.
class StatementRefused : public std::runtime_error {
 public:
  explicit StatementRefused(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

enum class SegmentKind {
  Code,
  Text,        // '...', E'...', $tag$...$tag$
  Identifier,  // "...", `...`
  Comment,     // -- ... and /* ... */
};

struct Segment {
  SegmentKind kind;
  qsizetype begin;  // offsets into the statement, [begin, end)
  qsizetype end;
  bool terminated = true;
};

// Read as PostgreSQL does (E'...' escapes, $tag$ quoting, nested block comments), which also covers the forms the
// engines share.
std::vector<Segment> split(const QString& statement);
// Read as the engine does: SQLite also quotes identifiers in [...], and knows no E'...', $tag$ or nesting.
std::vector<Segment> split(const QString& statement, EngineKind engine);
std::vector<Segment> split(const QString& statement, const Dialect& dialect);

// The identifiers and keywords of the statement in upper case: every word of its code plus the content of its
// quoted identifiers. Words inside quoted text and comments are not listed.
QStringList words(const QString& statement);

// ":NAME" parameters rewritten to the engine's placeholders ("?N" for SQLite, "$N" for PostgreSQL). A name that
// occurs several times gets one slot. "::" (PostgreSQL casts) and text inside quotes and comments, as that engine
// reads them, stay as they are.
struct Placeholders {
  QString statement;
  QStringList names;  // upper case, slot order
};
Placeholders placeholders(const QString& statement, EngineKind engine);
Placeholders placeholders(const QString& statement, const Dialect& dialect);

// Resolves the "{IF WORD}...{FI}" sections for the engine.
QString resolveSections(const QString& statement, EngineKind engine);
QString resolveSections(const QString& statement, const Dialect& dialect);

// The first table named after FROM (outside parentheses), upper case without schema; empty when there is none.
QString firstFromTable(const QString& statement);

}  // namespace zentio::server::sql
