/*
 * Cuts a statement into code, quoted text, quoted identifiers and comments, and builds the other
 * readings on that cut. words and firstFromTable go through tokens, and resolveSections through
 * codeMask; these paths split by PostgreSQL's rules, while placeholders splits by the rules of the
 * dialect it is given. Segments are offsets, so they are valid only for the very string that was
 * split. The overloads taking an EngineKind look up its dialect and forward to the ones that do
 * the work.
 */
#include "engines/sql_text.h"

#include "engines/dialect.h"

namespace zentio::server::sql {

namespace {

bool isWordStart(QChar c) {
  return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

// End of a quoted run that starts at `begin` (the opening quote) and doubles the quote to escape it; with
// backslash escapes (PostgreSQL E'...') a backslash also escapes the next character. Returns -1 when unterminated.
qsizetype endOfQuoted(const QString& s, qsizetype begin, QChar quote, bool backslashEscapes) {
  const qsizetype n = s.size();
  qsizetype j = begin + 1;
  while (j < n) {
    if (backslashEscapes && s[j] == u'\\') {
      // A backslash as the last character moves j past the end, which counts as unterminated.
      j += 2;
      continue;
    }
    if (s[j] == quote) {
      // In 'it''s' the quote at 3 is followed by another, so j goes on from 5; the quote at 6
      // stands alone and the result is 7.
      if (j + 1 < n && s[j + 1] == quote) {
        j += 2;
        continue;
      }
      return j + 1;
    }
    ++j;
  }
  return -1;
}

// PostgreSQL dollar quoting: "$tag$ ... $tag$". Returns the delimiter length, 0 when s[i] does not open one.
qsizetype dollarTagLength(const QString& s, qsizetype i) {
  // A '$' right after a word character is part of that word, as in a$b$, and opens nothing.
  if (i > 0 && isWordChar(s[i - 1])) return 0;
  qsizetype j = i + 1;
  if (j < s.size() && s[j].isDigit()) return 0;  // $1 is a positional parameter
  while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_')) ++j;
  // The length counts both dollar signs: "$$" gives 2 and "$fn$" gives 4.
  if (j < s.size() && s[j] == u'$') return j - i + 1;
  return 0;
}

struct Token {
  QString text;  // upper case; punctuation as itself
  // Set for bare words and for quoted identifiers alike.
  bool word = false;
  int depth = 0;  // parenthesis depth before the token
};

// Numbers, ":NAME" parameters, quoted text and comments yield no token. The depth carries on from
// one segment to the next, so a comment inside parentheses does not reset it.
std::vector<Token> tokens(const QString& statement) {
  std::vector<Token> out;
  int depth = 0;
  for (const Segment& seg : split(statement)) {
    if (seg.kind == SegmentKind::Identifier) {
      // Cuts off the opening quote, and the closing one only if the identifier was terminated.
      // Doubled quotes are then undone, so "A""B" becomes A"B.
      QString content = statement.mid(seg.begin + 1, seg.end - seg.begin - (seg.terminated ? 2 : 1));
      const QChar quote = statement[seg.begin];
      content.replace(QString(2, quote), QString(quote));
      out.push_back({content.toUpper(), true, depth});
      continue;
    }
    if (seg.kind != SegmentKind::Code) continue;
    qsizetype i = seg.begin;
    while (i < seg.end) {
      const QChar c = statement[i];
      if (c.isSpace()) {
        ++i;
      } else if (c.isDigit()) {
        while (i < seg.end && isWordChar(statement[i])) ++i;
      } else if (isWordStart(c)) {
        qsizetype j = i;
        while (j < seg.end && isWordChar(statement[j])) ++j;
        // A single ':' before the word makes it a parameter; after "::" it is the type of a cast
        // and is kept.
        const bool parameter = i > 0 && statement[i - 1] == u':' && !(i > 1 && statement[i - 2] == u':');
        if (!parameter) out.push_back({statement.mid(i, j - i).toUpper(), true, depth});
        i = j;
      } else {
        // Lowering before a ')' is stored and raising after a '(' gives both the outer depth: in
        // "(A)" the parentheses have 0 and A has 1.
        if (c == u')') --depth;
        out.push_back({QString(c), false, depth});
        if (c == u'(') ++depth;
        ++i;
      }
    }
  }
  return out;
}

bool codeAt(const std::vector<bool>& code, qsizetype from, qsizetype length) {
  // A range that runs past the end counts as not code, so callers can ask near the end of the
  // statement.
  if (from + length > static_cast<qsizetype>(code.size())) return false;
  for (qsizetype k = from; k < from + length; ++k) {
    if (!code[static_cast<size_t>(k)]) return false;
  }
  return true;
}

// One flag per character lets the section scan test any offset without splitting the statement
// again.
std::vector<bool> codeMask(const QString& statement) {
  std::vector<bool> mask(static_cast<size_t>(statement.size()), false);
  for (const Segment& seg : split(statement)) {
    if (seg.kind != SegmentKind::Code) continue;
    for (qsizetype k = seg.begin; k < seg.end; ++k) mask[static_cast<size_t>(k)] = true;
  }
  return mask;
}

bool startsWith(const QString& s, qsizetype at, QStringView what) {
  return s.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

bool opensSection(const QString& s, const std::vector<bool>& code, qsizetype at) {
  // codeAt comes first because it proves that s[at + 3] exists. The required space keeps a word
  // such as "{IFX" from counting as a marker.
  return codeAt(code, at, 4) && startsWith(s, at, u"{IF") && s[at + 3].isSpace();
}

bool closesSection(const QString& s, const std::vector<bool>& code, qsizetype at) {
  return codeAt(code, at, 4) && startsWith(s, at, u"{FI}");
}

}  // namespace

std::vector<Segment> split(const QString& s) {
  return split(s, EngineKind::Postgres);
}

std::vector<Segment> split(const QString& s, EngineKind engine) {
  return split(s, dialectOf(engine));
}

std::vector<Segment> split(const QString& s, const Dialect& dialect) {
  const Lexicon lexicon = dialect.lexicon();
  std::vector<Segment> out;
  const qsizetype n = s.size();
  qsizetype codeStart = 0;
  qsizetype i = 0;
  // Emits the code pending before begin, then the new segment, and moves both codeStart and i past
  // it. The segments therefore cover the statement without gaps: "A 'b'" gives Code [0, 2) and
  // Text [2, 5).
  auto pushSegment = [&](SegmentKind kind, qsizetype begin, qsizetype end, bool terminated) {
    if (begin > codeStart) out.push_back({SegmentKind::Code, codeStart, begin, true});
    out.push_back({kind, begin, end, terminated});
    codeStart = end;
    i = end;
  };
  while (i < n) {
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (c == u'\'') {
      // The E must be a word of its own: in NAME'x' it merely ends a name and backslashes stay
      // ordinary. The E itself remains in the code segment before the quote.
      const bool escapes =
          lexicon.escapeStrings && i > 0 && (s[i - 1] == u'E' || s[i - 1] == u'e') && !(i > 1 && isWordChar(s[i - 2]));
      const qsizetype end = endOfQuoted(s, i, c, escapes);
      pushSegment(SegmentKind::Text, i, end < 0 ? n : end, end >= 0);
    } else if (c == u'"' || c == u'`') {
      const qsizetype end = endOfQuoted(s, i, c, false);
      pushSegment(SegmentKind::Identifier, i, end < 0 ? n : end, end >= 0);
    } else if (c == u'[' && lexicon.bracketNames) {
      // SQLite's bracketed identifier ends at the first ']', with no escape.
      const qsizetype end = s.indexOf(u']', i + 1);
      pushSegment(SegmentKind::Identifier, i, end < 0 ? n : end + 1, end >= 0);
    } else if (c == u'-' && next == u'-') {
      // The newline is left to the code that follows, so it still separates words. A comment that
      // reaches the end of the statement counts as terminated.
      qsizetype end = s.indexOf(u'\n', i);
      pushSegment(SegmentKind::Comment, i, end < 0 ? n : end, true);
    } else if (c == u'/' && next == u'*') {
      int nesting = 0;  // PostgreSQL nests block comments; SQLite ends one at the first "*/"
      qsizetype j = i;
      bool closed = false;
      while (j < n) {
        if (s[j] == u'/' && j + 1 < n && s[j + 1] == u'*' && (lexicon.nestedComments || nesting == 0)) {
          ++nesting;
          j += 2;
        } else if (s[j] == u'*' && j + 1 < n && s[j + 1] == u'/') {
          j += 2;
          if (--nesting == 0) {
            closed = true;
            break;
          }
        } else {
          ++j;
        }
      }
      pushSegment(SegmentKind::Comment, i, j, closed);
    } else if (lexicon.dollarQuotes && c == u'$' && dollarTagLength(s, i) > 0) {
      const qsizetype tagLength = dollarTagLength(s, i);
      const QString tag = s.mid(i, tagLength);
      // Only the same tag closes the text, so $a$ x $b$ y $a$ is one segment.
      const qsizetype close = s.indexOf(tag, i + tagLength);
      pushSegment(SegmentKind::Text, i, close < 0 ? n : close + tagLength, close >= 0);
    } else {
      ++i;
    }
  }
  if (codeStart < n) out.push_back({SegmentKind::Code, codeStart, n, true});
  return out;
}

QStringList words(const QString& statement) {
  QStringList out;
  for (const Token& t : tokens(statement)) {
    if (t.word) out << t.text;
  }
  return out;
}

Placeholders placeholders(const QString& statement, EngineKind engine) {
  return placeholders(statement, dialectOf(engine));
}

Placeholders placeholders(const QString& statement, const Dialect& dialect) {
  Placeholders out;
  for (const Segment& seg : split(statement, dialect)) {
    if (seg.kind != SegmentKind::Code) {
      out.statement += statement.mid(seg.begin, seg.end - seg.begin);
      continue;
    }
    qsizetype i = seg.begin;
    while (i < seg.end) {
      const QChar c = statement[i];
      // Must be tested before the parameter case: otherwise the second ':' of "x::int" would be
      // taken for a parameter named INT.
      if (c == u':' && i + 1 < seg.end && statement[i + 1] == u':') {
        out.statement += u"::";
        i += 2;
      } else if (c == u':' && i + 1 < seg.end && isWordStart(statement[i + 1])) {
        qsizetype j = i + 1;
        while (j < seg.end && (statement[j].isLetterOrNumber() || statement[j] == u'_')) ++j;
        const QString name = statement.mid(i + 1, j - i - 1).toUpper();
        // Names are compared in upper case, so ":id" and ":ID" share a slot. For PostgreSQL "A =
        // :id OR B = :ID" becomes "A = $1 OR B = $1", with the single name ID.
        qsizetype slot = out.names.indexOf(name);
        if (slot < 0) {
          out.names << name;
          slot = out.names.size() - 1;
        }
        out.statement += dialect.placeholder(static_cast<int>(slot));
        i = j;
      } else {
        out.statement += c;
        ++i;
      }
    }
  }
  return out;
}

QString resolveSections(const QString& s, EngineKind engine) {
  return resolveSections(s, dialectOf(engine));
}

// Text outside sections is copied character by character. Sections separated by nothing but
// whitespace form a run, and the choice of what to keep is made for the run as a whole.
QString resolveSections(const QString& s, const Dialect& dialect) {
  const std::vector<bool> code = codeMask(s);
  const qsizetype n = s.size();
  QString out;
  out.reserve(n);
  qsizetype i = 0;
  while (i < n) {
    if (closesSection(s, code, i)) throw StatementRefused(QStringLiteral("\"{FI}\" without a matching \"{IF\""));
    if (!opensSection(s, code, i)) {
      out += s[i++];
      continue;
    }
    struct Section {
      QString word;
      QString body;
    };
    std::vector<Section> run;
    for (;;) {
      const qsizetype close = s.indexOf(u'}', i);
      // The marker must be code up to its '}', so a quote or comment inside it is refused.
      if (close < 0 || !codeAt(code, i, close - i + 1)) {
        throw StatementRefused(QStringLiteral("Malformed engine section marker"));
      }
      // Skips the three characters of "{IF": in "{IF PG}" the '}' is at 6, so three characters, "
      // PG", are taken and trimmed.
      const QString word = s.mid(i + 3, close - i - 3).trimmed().toUpper();
      if (word.isEmpty() || word.contains(u' '))
        throw StatementRefused(QStringLiteral("Malformed engine section marker"));
      qsizetype j = close + 1;
      while (j < n && !closesSection(s, code, j)) {
        if (opensSection(s, code, j)) throw StatementRefused(QStringLiteral("Engine sections cannot be nested"));
        ++j;
      }
      if (j >= n) throw StatementRefused(QStringLiteral("Engine section \"{IF %1}\" has no \"{FI}\"").arg(word));
      run.push_back({word, s.mid(close + 1, j - close - 1)});
      i = j + 4;
      qsizetype k = i;
      while (k < n && code[static_cast<size_t>(k)] && s[k].isSpace()) ++k;
      // When no further section follows, i still stands right after "{FI}", so the whitespace
      // there is copied to the output. Whitespace between the sections of a run is dropped.
      if (!opensSection(s, code, k)) break;
      i = k;
    }
    bool anyForEngine = false;
    // One matching section anywhere in the run turns off the fallback: for PostgreSQL "{IF
    // MSSQL}a{FI} {IF PG}b{FI}" gives "b", but "{IF MSSQL}a{FI}" alone gives "a".
    for (const Section& sec : run) anyForEngine = anyForEngine || dialect.isNamedBy(sec.word);
    QStringList chosen;
    for (const Section& sec : run) {
      // The MSSQL section carries the plain, portable form: it stands in when no section names our engine.
      if (anyForEngine ? dialect.isNamedBy(sec.word) : sec.word == u"MSSQL") chosen << sec.body;
    }
    // Several matching bodies are joined with a space so that their words do not run together. If
    // none matches, the run leaves nothing behind.
    out += chosen.join(u' ');
  }
  return out;
}

QString firstFromTable(const QString& statement) {
  const std::vector<Token> list = tokens(statement);
  for (size_t k = 0; k < list.size(); ++k) {
    // Depth 0 passes over subqueries in the select list: "SELECT (SELECT X FROM A) FROM B" gives
    // B.
    if (!(list[k].word && list[k].depth == 0 && list[k].text == u"FROM")) continue;
    // A derived table, as in "FROM (SELECT ...", ends the search with an empty result; tables
    // inside it or after it are not considered.
    if (k + 1 >= list.size() || !list[k + 1].word) return {};
    // Each step passes a '.' and the word behind it, so "main.sales" moves from MAIN to SALES.
    size_t last = k + 1;
    while (last + 2 < list.size() && list[last + 1].text == u"." && list[last + 2].word) last += 2;
    return list[last].text;
  }
  return {};
}

}  // namespace zentio::server::sql
