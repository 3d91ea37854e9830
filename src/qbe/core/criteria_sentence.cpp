/*
 * Tells the criteria rows of a query as one Spanish sentence. criteriaSentence pairs fields and
 * expressions by index, leaves out the rows that criterionDropped rejects for the same input, and
 * joins the phrases of the rest, so the sentence and the statement agree on which rows count.
 * criterionPhrase picks the wording from the field's type letter: texts with an operator of their
 * own go to operatorPhrase, patterns go to patternPhrase, and operatorPhrase in turn uses
 * patternPhrase for what follows LIKE. The ordering list is told last.
 */
#include "qbe/core/criteria_sentence.h"

#include "util/delphi_format.h"
#include "util/strings.h"

#include <QRegularExpression>

namespace zentio::qbe {

namespace {

QString quoted(const QString& text) {
  return QStringLiteral("«") + text + QStringLiteral("»");
}

// A quoted SQL text without its quotes; anything else as it is.
QString unquoted(const QString& text) {
  QString t = util::trim(text);
  // The size test keeps a lone quote from counting as both the opening and the closing one.
  // Doubled quotes inside become single: 'O''Brien' is told as O'Brien.
  if (t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\'')) {
    return t.mid(1, t.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
  }
  return t;
}

// A LIKE pattern in words: "empieza por", "termina en", "contiene", or "se parece a" for any other wildcard use.
QString patternPhrase(const QString& pattern) {
  const auto hasWildcards = [](const QString& s) { return s.contains(u'%') || s.contains(u'_'); };
  // Without a wildcard, LIKE amounts to a plain comparison, so it is told as "es".
  if (!hasWildcards(pattern)) return QStringLiteral("es ") + quoted(pattern);
  const qsizetype n = pattern.size();
  // Each short wording holds only if the text left after taking off the outer % has no further
  // wildcard: "%LUI%" gives "contiene «LUI»" and "LUI%" gives "empieza por «LUI»", but "L_I%"
  // falls through to "se parece a". A bare "%" or "%%" also ends there, since nothing would be
  // left to quote.
  if (n > 2 && pattern.startsWith(u'%') && pattern.endsWith(u'%') && !hasWildcards(pattern.mid(1, n - 2)))
    return QStringLiteral("contiene ") + quoted(pattern.mid(1, n - 2));
  if (n > 1 && pattern.endsWith(u'%') && !hasWildcards(pattern.left(n - 1)))
    return QStringLiteral("empieza por ") + quoted(pattern.left(n - 1));
  if (n > 1 && pattern.startsWith(u'%') && !hasWildcards(pattern.mid(1)))
    return QStringLiteral("termina en ") + quoted(pattern.mid(1));
  return QStringLiteral("se parece a ") + quoted(pattern);
}

// A criterion that starts with an operator of its own ("> 5", "between 1 and 3", "is null", "like 'A%'").
QString operatorPhrase(const QString& text) {
  // These patterns are anchored at the first character, so the text must arrive trimmed, as
  // criterionPhrase passes it.
  static const QRegularExpression isNull(QStringLiteral("^is\\s+null$"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression notNull(QStringLiteral("^is\\s+not\\s+null$"),
                                          QRegularExpression::CaseInsensitiveOption);
  // The first group is greedy, so the text is split at its last "and": in "between 'a and b' and
  // 'c'" the lower bound is 'a and b'.
  static const QRegularExpression between(QStringLiteral("^between\\s+(.+)\\s+and\\s+(.+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression like(QStringLiteral("^like\\s+(.+)$"), QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression notLike(QStringLiteral("^not\\s+like\\s+(.+)$"),
                                          QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression inList(QStringLiteral("^in\\s*\\((.*)\\)$"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression notIn(QStringLiteral("^not\\s+in\\s*\\((.*)\\)$"),
                                        QRegularExpression::CaseInsensitiveOption);
  if (isNull.match(text).hasMatch()) return QStringLiteral("está vacío");
  if (notNull.match(text).hasMatch()) return QStringLiteral("no está vacío");
  if (const auto m = between.match(text); m.hasMatch())
    return QStringLiteral("está entre %1 y %2").arg(quoted(unquoted(m.captured(1))), quoted(unquoted(m.captured(2))));
  // The negation is put before the pattern's own wording: "not like 'A%'" becomes "no empieza por
  // «A»".
  if (const auto m = notLike.match(text); m.hasMatch())
    return QStringLiteral("no ") + patternPhrase(unquoted(m.captured(1)));
  if (const auto m = like.match(text); m.hasMatch()) return patternPhrase(unquoted(m.captured(1)));
  if (const auto m = notIn.match(text); m.hasMatch())
    return QStringLiteral("no es uno de ") + quoted(m.captured(1).trimmed());
  if (const auto m = inList.match(text); m.hasMatch())
    return QStringLiteral("es uno de ") + quoted(m.captured(1).trimmed());
  struct Comparison {
    const char* op;
    const char* words;
  };
  // Longest first, so that ">=" is not read as ">".
  static constexpr Comparison comparisons[] = {
      {">=", "es mayor o igual que "}, {"<=", "es menor o igual que "}, {"<>", "no es "}, {"!=", "no es "},
      {">", "es mayor que "},          {"<", "es menor que "},          {"=", "es "}};
  for (const Comparison& c : comparisons) {
    const QLatin1String op(c.op);
    // unquoted also trims, so the blank after the operator is lost: ">= 5" gives "es mayor o igual
    // que «5»".
    if (text.startsWith(op)) return QLatin1String(c.words) + quoted(unquoted(text.mid(op.size())));
  }
  // Whatever has no wording of its own is quoted whole, for example "not between 1 and 3".
  return QStringLiteral("cumple ") + quoted(text);
}

// The field's label in the sentence; its name when it has none.
QString labelOf(const TArCampos& campo) {
  const QString label = util::trim(campo.lStDescCampo);
  return label.isEmpty() ? campo.lStNombCampo : label;
}

// Spanish enumeration: A, B and C give "A, B y C", a single part stands alone, and no parts give
// an empty text.
QString joinedWithY(const QStringList& parts) {
  if (parts.size() <= 1) return parts.join(QString());
  return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") + parts.last();
}

// "Identificación", "Nombres (de mayor a menor)" for each entry of the ordering list ("FIELD - ASC").
QStringList orderingPhrases(const TArCamposList& campos, const QStringList& ordering) {
  QStringList phrases;
  phrases.reserve(ordering.size());
  for (const QString& item : ordering) {
    // Ascending order is taken as the default and gets no words; only a descending entry is
    // marked.
    const bool descending = item.contains(QLatin1String("- DESC"));
    QString name = item;
    const qsizetype dash = name.lastIndexOf(QLatin1String(" - "));
    if (dash >= 0) name = name.left(dash);
    name = util::trim(name);
    // The table prefix is cut off on both sides before comparing, so "NM_VOREL.NOM_EMPL - DESC"
    // finds a field stored as NOM_EMPL or with another prefix. The first matching field gives the
    // label; with no match the bare column name stays.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString bare = dot >= 0 ? name.mid(dot + 1) : name;
    QString label = bare;
    for (const TArCampos& campo : campos) {
      QString own = campo.lStNombCampo;
      const qsizetype ownDot = own.lastIndexOf(u'.');
      if (ownDot >= 0) own = own.mid(ownDot + 1);
      if (util::sameText(own, bare)) {
        label = labelOf(campo);
        break;
      }
    }
    phrases << (descending ? label + QStringLiteral(" (de mayor a menor)") : label);
  }
  return phrases;
}

}  // namespace

// Branch order matters: an expr(...) text is recognised before the type is looked at, because it
// is a whole condition whatever the field, and the NULL test comes before the pattern wordings,
// which would otherwise quote "is null" as a value.
QString criterionPhrase(const TArCampos& campo, const QString& expression) {
  static const QRegularExpression expr(QStringLiteral("^\\s*expr\\s*\\((.*)\\)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
  const QString text = util::trim(expression);
  if (const auto m = expr.match(text); m.hasMatch()) return QStringLiteral("cumple ") + quoted(m.captured(1).trimmed());
  const QString type = campo.lStTipoCampo;
  if (type == u"D" || type == u"I") {
    // A leading digit means a plain value, compared for equality: "5" gives "es «5»", while "> 5"
    // goes on to operatorPhrase and gives "es mayor que «5»". The empty test protects at(0).
    if (!text.isEmpty() && text.at(0).isDigit()) return QStringLiteral("es ") + quoted(text);
    return operatorPhrase(text);
  }
  if (text.toUpper().contains(QLatin1String("NULL"))) return operatorPhrase(text);
  // The text is passed as typed, not trimmed, because the statement also quotes a memo pattern
  // with its blanks.
  if (type == u"M") return patternPhrase(expression);
  static const QRegularExpression ownOperator(QStringLiteral("^(?:in\\b|=|<>)"),
                                              QRegularExpression::CaseInsensitiveOption);
  if (ownOperator.match(text).hasMatch()) return operatorPhrase(text);
  if (util::tryStrToFloat(expression)) return QStringLiteral("es ") + quoted(expression);
  return patternPhrase(expression);
}

QString criteriaSentence(const TArCamposList& campos, const QStringList& expressions, const QbeCriteriaInput& input,
                         const QbeSubject& subject, const QString& companyCode) {
  QStringList conditions;
  for (std::size_t i = 0; i < campos.size(); ++i) {
    const auto row = static_cast<qsizetype>(i);
    // A row beyond the end of the expressions counts as empty, and criterionDropped then leaves it
    // out.
    const QString v = row < expressions.size() ? expressions.at(row) : QString();
    if (criterionDropped(campos[i], v, input)) continue;
    conditions << labelOf(campos[i]) + u' ' + criterionPhrase(campos[i], v);
  }
  QString sentence = subject.plural;
  if (!companyCode.isEmpty()) sentence += QStringLiteral(" de la empresa ") + companyCode;
  if (conditions.isEmpty()) {
    sentence = (subject.feminine ? QStringLiteral("Todas las ") : QStringLiteral("Todos los ")) +
               subject.plural.toLower() + sentence.mid(subject.plural.size());
  } else {
    sentence += QStringLiteral(" cuyo ") + joinedWithY(conditions);
  }
  const QStringList order = orderingPhrases(campos, input.ordering);
  if (!order.isEmpty()) {
    sentence += (subject.feminine ? QStringLiteral(", ordenadas por ") : QStringLiteral(", ordenados por ")) +
                joinedWithY(order);
  }
  return sentence;
}

}  // namespace zentio::qbe
