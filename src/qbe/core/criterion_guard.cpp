#include "qbe/core/criterion_guard.h"

namespace zentio::qbe {

bool criterionStaysInside(const QString& text) {
  int depth = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c == u'\'' || c == u'"') {
      // An E'...' text reads backslashes as escapes on PostgreSQL, so its end is not where the quotes say.
      if (c == u'\'' && i > 0 && (text.at(i - 1) == u'E' || text.at(i - 1) == u'e') &&
          (i == 1 || !(text.at(i - 2).isLetterOrNumber() || text.at(i - 2) == u'_')))
        return false;
      qsizetype j = i + 1;
      for (;;) {
        if (j >= n) return false;  // left open
        if (text.at(j) == c) {
          if (j + 1 < n && text.at(j + 1) == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      i = j;
      continue;
    }
    const QChar next = i + 1 < n ? text.at(i + 1) : QChar();
    if (c == u';' || c == u'$') return false;
    if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*') || (c == u'*' && next == u'/')) return false;
    if (c == u'(') ++depth;
    if (c == u')' && --depth < 0) return false;
  }
  return depth == 0;
}

}  // namespace zentio::qbe
