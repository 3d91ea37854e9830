#pragma once

// Text helpers in the suite runtime's sense: trimming drops blanks and control characters, searches and
// replacements can ignore case, and SQL literals are single-quoted.

#include <QFlags>
#include <QString>

namespace zentio::util {

// Trim, TrimLeft, TrimRight: every character up to and including the blank (code <= 32) is dropped.
QString trim(const QString& text);
QString trimLeft(const QString& text);
QString trimRight(const QString& text);

// Case-insensitive search; the position is 0-based and -1 when `sub` does not occur. An empty `sub` is never found.
qsizetype indexOfText(const QString& text, const QString& sub, qsizetype from = 0);
bool containsText(const QString& text, const QString& sub);
bool startsWithText(const QString& text, const QString& prefix);
// Case-insensitive equality (SameText / AnsiSameText).
bool sameText(const QString& a, const QString& b);

enum class ReplaceFlag {
  ReplaceAll = 0x1,  // every occurrence instead of only the first
  IgnoreCase = 0x2,
};
Q_DECLARE_FLAGS(ReplaceFlags, ReplaceFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ReplaceFlags)

// StringReplace: occurrences are found left to right without overlapping; the replacement is not searched again.
// An empty `from` leaves the text as it is.
QString stringReplace(const QString& text, const QString& from, const QString& to, ReplaceFlags flags = {});

// QuotedStr: the text between single quotes with every single quote inside doubled, ready for a SQL statement.
QString quotedStr(const QString& text, QChar quote = QLatin1Char('\''));

}  // namespace zentio::util
