/*
 * Edits to the lines end in changed(), which calls OnChange at once or, inside an update block,
 * leaves one call owed to the outermost endUpdate().
 */
#include "data/stringlist.h"

namespace zentio::data {

StringList& StringList::operator=(const StringList& other) {
  if (this != &other) assign(other);
  return *this;
}

QString StringList::text() const {
  QString result;
  for (const QString& line : lines_) {
    result += line;
    result += QLatin1String("\r\n");
  }
  return result;
}

void StringList::setText(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  const qsizetype size = text.size();
  qsizetype i = 0;
  while (i < size) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
      lines << text.mid(start, i - start);
      // Skips the LF of a CR LF pair, so "a\r\nb" gives two lines, not an empty one between them.
      if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n')) ++i;
      start = i + 1;
    }
    ++i;
  }
  if (start < size) lines << text.mid(start);
  lines_ = std::move(lines);
  changed();
}

void StringList::add(const QString& line) {
  lines_ << line;
  changed();
}

// The index must name an existing line; the list does not grow.
void StringList::setLine(int index, const QString& line) {
  lines_[index] = line;
  changed();
}

void StringList::clear() {
  if (lines_.isEmpty()) return;
  lines_.clear();
  changed();
}

void StringList::assign(const StringList& other) {
  lines_ = other.lines_;
  changed();
}

void StringList::endUpdate() {
  // An endUpdate() without a matching beginUpdate() does nothing.
  if (updateCount_ > 0 && --updateCount_ == 0 && pending_) changed();
}

void StringList::changed() {
  if (updateCount_ > 0) {
    pending_ = true;
    return;
  }
  // Cleared before the handler runs, otherwise an empty update block inside it would notify again.
  pending_ = false;
  if (OnChange) OnChange(*this);
}

}  // namespace zentio::data
