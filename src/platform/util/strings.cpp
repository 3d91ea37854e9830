/*
 * Trims, searches, replaces and quotes text, keeping no state and leaving its arguments unchanged.
 * The trim functions share isTrimmed(), and containsText() rests on indexOfText(), so they agree
 * on what a blank and a match are.
 */
#include "util/strings.h"

namespace zentio::util {

namespace {
// A no-break space (code 160) stays, where QString::trimmed() would drop it.
bool isTrimmed(QChar c) {
  return c.unicode() <= ' ';
}
}  // namespace

QString trim(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isTrimmed(text.at(begin))) ++begin;
  while (end > begin && isTrimmed(text.at(end - 1))) --end;
  return text.mid(begin, end - begin);
}

QString trimLeft(const QString& text) {
  qsizetype begin = 0;
  while (begin < text.size() && isTrimmed(text.at(begin))) ++begin;
  return text.mid(begin);
}

QString trimRight(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && isTrimmed(text.at(end - 1))) --end;
  return text.left(end);
}

qsizetype indexOfText(const QString& text, const QString& sub, qsizetype from) {
  // Qt finds an empty text at once, so without this line containsText() would be true for it.
  if (sub.isEmpty()) return -1;
  return text.indexOf(sub, from, Qt::CaseInsensitive);
}

bool containsText(const QString& text, const QString& sub) {
  return indexOfText(text, sub) >= 0;
}

bool startsWithText(const QString& text, const QString& prefix) {
  return text.startsWith(prefix, Qt::CaseInsensitive);
}

bool sameText(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString stringReplace(const QString& text, const QString& from, const QString& to, ReplaceFlags flags) {
  // An empty text would be found without pos moving on, and the loop would not end under
  // ReplaceAll.
  if (from.isEmpty()) return text;
  const Qt::CaseSensitivity cs = flags.testFlag(ReplaceFlag::IgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  QString out;
  qsizetype pos = 0;
  while (true) {
    const qsizetype found = text.indexOf(from, pos, cs);
    if (found < 0) break;
    out += QStringView(text).mid(pos, found - pos);
    out += to;
    // The search goes on behind the match: replacing "aa" by "b" in "aaa" gives "ba".
    pos = found + from.size();
    if (!flags.testFlag(ReplaceFlag::ReplaceAll)) break;
  }
  out += QStringView(text).mid(pos);
  return out;
}

QString quotedStr(const QString& text, QChar quote) {
  QString out;
  out.reserve(text.size() + 2);
  out += quote;
  // O'Neil becomes 'O''Neil'.
  for (const QChar c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

}  // namespace zentio::util
