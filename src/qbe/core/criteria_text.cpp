/*
 * Writes the criteria rows as SQL conditions and gives the reason when a row is left out.
 * condition is the one place that knows the SQL form of a row; droppedReason runs it after its own
 * checks and takes an empty result as a refusal. asignarSQL asks criterionDropped first and then
 * builds the same condition again, so what it appends is not empty. The sentence in
 * criteria_sentence.cpp relies on the same criterionDropped, so a new rule for leaving rows out
 * belongs in droppedReason or condition.
 */
#include "qbe/core/criteria_text.h"

#include "qbe/core/criterion_guard.h"
#include "util/delphi_format.h"
#include "util/strings.h"

#include <QRegularExpression>

namespace zentio::qbe {

namespace {

// The command words that keep a typed statement out of the criteria.
bool holdsCommandWord(const QString& upper) {
  // The words are upper case, so the caller must pass upper-cased text. The test is plain
  // containment, not by whole words.
  for (const char* word :
       {"SELECT", "INSERT", "DELETE", "UPDATE", "CREATE", "ALTER", "MODIFY", "DROP", "ORDER", "GRANT"}) {
    if (upper.contains(QLatin1String(word))) return true;
  }
  return false;
}

// A date mask not filled in yet: the separator next to one of the mask letters.
bool unfinishedDate(const QString& upper, QChar separator) {
  // Both neighbours of each separator are looked at: "12/MM/2024" is unfinished because an M
  // follows the first slash, while in "12/05/2024" the neighbours are all digits. The text must be
  // upper-cased already.
  for (qsizetype i = 0; i < upper.size(); ++i) {
    if (upper.at(i) != separator) continue;
    for (const qsizetype k : {i - 1, i + 1}) {
      if (k < 0 || k >= upper.size()) continue;
      const QChar c = upper.at(k);
      if (c == u'Y' || c == u'M' || c == u'D') return true;
    }
  }
  return false;
}

// Not anchored at the start, so "A > 1 or expr(B)" counts too, but the text must end with a
// closing parenthesis.
const QRegularExpression& expressionPattern() {
  static const QRegularExpression re(QStringLiteral("\\bexpr\\b\\s*\\(.*\\)$"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& exprWord() {
  static const QRegularExpression re(QStringLiteral("\\bexpr\\b\\s*"), QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& ownOperatorPattern() {
  static const QRegularExpression re(QStringLiteral("^\\s*(?:in|=|<>)+\\s*.*$"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

// The prefix is put directly before the name, so it must bring its own dot, as in "NM_VOREL.". A
// name that is already qualified keeps its own table.
QString fieldText(const TArCampos& campo, const QString& prefix) {
  return campo.lStNombCampo.contains(u'.') ? campo.lStNombCampo : prefix + campo.lStNombCampo;
}

// The condition of one row; empty when the row is left out. Texts put into the statement as SQL must stay inside
// their parentheses; quoted values always do.
QString condition(const TArCampos& campo, const QString& v, const QString& f) {
  const QString type = campo.lStTipoCampo;
  const QString trimmed = util::trim(v);
  // Looked at before the type, since such a text is a complete condition and the field name is not
  // added. Only the word goes and its parentheses stay: "EXPR(A > B)" is written as "(A > B)". The
  // guard reads the text after the removal, which is what enters the statement.
  if (expressionPattern().match(trimmed).hasMatch()) {
    QString plain = trimmed;
    plain.remove(exprWord());
    return criterionStaysInside(plain) ? plain : QString();
  }
  if (type == u"D" || type == u"I") {
    if (trimmed.isEmpty()) return {};
    // A text that does not start with a digit is taken to bring its operator: "> 5" on field F
    // gives "(F > 5)".
    if (!trimmed.at(0).isDigit()) {
      return criterionStaysInside(trimmed) ? u'(' + f + u' ' + trimmed + u')' : QString();
    }
    // A date is quoted and an integer is not, so only the integer has to pass the guard: "5" gives
    // "(F=5)".
    if (type == u"D") return u'(' + f + QStringLiteral(" = ") + util::quotedStr(trimmed) + u')';
    return criterionStaysInside(trimmed) ? u'(' + f + u'=' + trimmed + u')' : QString();
  }
  if (type == u"S" || type == u"M") {
    // Must come before the quoting branches, which would turn "is null" into a literal to compare
    // with.
    if (v.toUpper().contains(QLatin1String("NULL"))) {
      if (!criterionStaysInside(v)) return {};
      if (type == u"M") return u'(' + f + u' ' + v + u')';
      return QStringLiteral("(UPPER(") + f + QStringLiteral(") ") + v + u')';
    }
    if (type == u"M") {
      if (trimmed.toUpper().startsWith(QLatin1String("IN "))) return {};
      return u'(' + f + QStringLiteral(" like ") + util::quotedStr(v) + u')';
    }
    if (ownOperatorPattern().match(trimmed).hasMatch()) {
      return criterionStaysInside(v) ? u'(' + f + u' ' + v + u')' : QString();
    }
    // A number is compared for equality and other text by a pattern that ignores case: "120" gives
    // "(F = '120')", "LUI%" gives "(UPPER(F) like UPPER('LUI%'))".
    if (util::tryStrToFloat(v)) return u'(' + f + QStringLiteral(" = ") + util::quotedStr(v) + u')';
    return QStringLiteral("(UPPER(") + f + QStringLiteral(") like UPPER(") + util::quotedStr(v) + QStringLiteral("))");
  }
  // Any type letter other than D, I, S and M gives no condition, so its row is dropped.
  return {};
}

}  // namespace

QString expressionShown(const TArCampos& campo, const QString& datePlaceholder) {
  if (campo.lStTipoCampo == u"D" && campo.lStValoCampo.isEmpty()) return datePlaceholder;
  return campo.lStValoCampo;
}

QString droppedReason(const TArCampos& campo, const QString& v, const QbeCriteriaInput& input) {
  const QString upper = v.toUpper();
  if (holdsCommandWord(upper)) return QStringLiteral("contiene una palabra de órdenes SQL");
  // An untouched date row still holds the placeholder. This test must precede the one for
  // unfinished dates, or such a row would be reported as incomplete instead of empty.
  if (v.isEmpty() || util::sameText(v, input.datePlaceholder)) return QStringLiteral("está vacío");
  if (campo.lStTipoCampo == u"D" && unfinishedDate(upper, input.dateSeparator))
    return QStringLiteral("la fecha está incompleta");
  if (campo.lStTipoCampo == u"S" && v.contains(QLatin1String("''")) && !upper.contains(QLatin1String("EXPR")))
    return QStringLiteral("tiene dos comillas seguidas");
  // The real condition is built as a trial. Past this point the row is certainly left out, and
  // what follows only chooses the words.
  if (!condition(campo, v, fieldText(campo, input.tablePrefix)).isEmpty()) return {};
  if (campo.lStTipoCampo == u"M" && !upper.contains(QLatin1String("NULL")) &&
      util::trim(upper).startsWith(QLatin1String("IN ")))
    return QStringLiteral("una lista IN no se aplica a un campo memo");
  return QStringLiteral("saldría de su condición (comillas o paréntesis sin cerrar, «;» o comentarios)");
}

bool criterionDropped(const TArCampos& campo, const QString& v, const QbeCriteriaInput& input) {
  return !droppedReason(campo, v, input).isEmpty();
}

QString asignarSQL(TArCamposList& campos, const QStringList& expressions, const QbeCriteriaInput& input) {
  QString r;
  bool written = false;
  for (std::size_t i = 0; i < campos.size(); ++i) {
    TArCampos& campo = campos[i];
    const QString v =
        static_cast<qsizetype>(i) < expressions.size() ? expressions.at(static_cast<qsizetype>(i)) : QString();
    campo.lStValoCampo = v;
    if (criterionDropped(campo, v, input)) continue;
    const QString text = condition(campo, v, fieldText(campo, input.tablePrefix));
    // The connector is chosen once a condition is really written, so a dropped row never leaves it dangling.
    if (input.clauswhere == 1 && !written) {
      // The text then begins with " where ", which criteriaAfterWhere in statement_text.cpp looks
      // for when the statement already has a WHERE. With any other clauswhere each condition
      // starts with " and ", so the caller's statement must supply the WHERE.
      r += QStringLiteral(" where ") + u' ';
    } else {
      r += QStringLiteral(" and ");
    }
    r += text;
    written = true;
  }
  // The ordering is added even when no row was written, so the result can be an ORDER BY alone.
  return r + orderingText(input.ordering, input.tablePrefix);
}

QString orderingText(const QStringList& ordering, const QString& tablePrefix) {
  if (ordering.isEmpty()) return {};
  QString r = QStringLiteral(" order by ");
  bool first = true;
  for (const QString& item : ordering) {
    QString text;
    if (item.contains(QLatin1String("- ASC"))) {
      text = item.left(item.lastIndexOf(QLatin1String(" - ASC"))) + QStringLiteral(" ASC");
    } else if (item.contains(QLatin1String("- DESC"))) {
      text = item.left(item.lastIndexOf(QLatin1String(" - DESC"))) + QStringLiteral(" DESC");
    } else {
      text = item;
    }
    if (!first) r += u',';
    // The prefix goes to names without a dot: with "T.", the entries "A - ASC" and "B.C - DESC"
    // give " order by T.A ASC,B.C DESC".
    r += (text.contains(u'.') ? QString() : tablePrefix) + text;
    first = false;
  }
  return r;
}

}  // namespace zentio::qbe
