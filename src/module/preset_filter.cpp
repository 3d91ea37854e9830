#include "preset_filter.h"

#include "util/strings.h"

namespace zentio::module {

namespace {

constexpr QChar kBlank = QLatin1Char(' ');
constexpr QChar kQuote = QLatin1Char('"');

// Trim drops every character up to and including the blank.
bool isTrimmed(QChar c) {
  return c.unicode() <= 32;
}

// The index just after the last character that Trim keeps.
qsizetype trimmedEnd(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && isTrimmed(text[end - 1])) --end;
  return end;
}

}  // namespace

QStringList presetFilterPieces(const QString& filter) {
  QStringList pieces;
  QString rest = filter;
  while (!util::trim(rest).isEmpty()) {
    if (rest.front() == kQuote) {
      rest.remove(0, 1);
      const qsizetype close = rest.indexOf(kQuote);
      if (close < 0) {
        pieces.append(QString());
        rest = util::trim(rest);
      } else {
        pieces.append(util::trim(rest.left(close)));
        rest = util::trim(rest.mid(close + 1));
      }
      continue;
    }
    // The word ends at a blank, at a double quote, or where it holds all of the remaining text that Trim keeps:
    // the word is always a prefix of the remaining text, so it equals the trimmed remaining text exactly when it
    // reaches that text's last kept character.
    const qsizetype end = trimmedEnd(rest);
    qsizetype length = 0;
    while (length < rest.size() && rest[length] != kBlank && rest[length] != kQuote) {
      ++length;
      if (length >= end) break;
    }
    pieces.append(util::trim(rest.left(length)));
    rest = util::trim(rest.mid(length));
  }
  return pieces;
}

QString reducePresetFilter(const QString& filter) {
  if (util::trim(filter).isEmpty()) return filter;
  const QStringList pieces = presetFilterPieces(filter);
  for (const QString& piece : pieces) {
    if (piece.startsWith(QLatin1String("AND"), Qt::CaseInsensitive)) return piece;
  }
  return QString();
}

}  // namespace zentio::module
