/*
 * Builds the WHERE and ORDER BY text of a saved query and splices it into a base statement.
 * savedQueryWhere and savedQueryOrder produce the two clauses, and filteredStatement puts them in
 * place of the base's own condition. The company condition opens the clause, so the further
 * conditions can be joined with AND. The text is assembled without state, and the kind of a field
 * is asked from the caller's function.
 */
#include "framework/master_filters.h"

namespace zentio::framework {

namespace {

// Recognises a date mask the user left wholly or partly unfilled: "yyyy/05/01" still contains
// "yyyy" and is left out of the filter. The comparison respects case.
bool isDatePlaceholder(const QString& value) {
  return value == QLatin1String("yyyy/mm/dd") || value.contains(QLatin1String("yyyy")) ||
         value.contains(QLatin1String("/yy")) || value.contains(QLatin1String("yy/"));
}

QString companyCondition(const QString& alias, const QString& company) {
  return (alias.isEmpty() ? QString() : alias + QLatin1Char('.')) + QStringLiteral("COD_EMPR = ") + company;
}

QString condition(const QString& key, const QString& value, const QString& alias,
                  const std::function<FilterFieldKind(const QString&)>& fieldKind) {
  // A value that brings its own operator is appended as it is: key "A.VAL" and value ">5" give
  // "A.VAL>5". The field kind is not asked for, so an unknown field does not raise on this path.
  if (value.startsWith(QLatin1Char('<')) || value.startsWith(QLatin1Char('>'))) return key + value;
  QString name = key.toUpper();
  if (!alias.isEmpty()) {
    // The dataset knows the field without its alias, so "A.COD_EMPR" with alias A is looked up as
    // "COD_EMPR". The key itself keeps the prefix for the statement.
    const qsizetype at = name.indexOf(alias.toUpper() + QLatin1Char('.'));
    if (at >= 0) name.remove(at, alias.size() + 1);
  }
  const FilterFieldKind kind = fieldKind(name);
  const bool between = value.contains(QLatin1String("BETWEEN"), Qt::CaseInsensitive);
  if (kind == FilterFieldKind::Date) {
    return between ? key + QLatin1Char(' ') + value : key + QStringLiteral("='") + value + QLatin1Char('\'');
  }
  // The first four characters are dropped and the remainder stands as the whole condition, without
  // the key in front.
  if (value.contains(QLatin1String("EXPR"), Qt::CaseInsensitive)) return value.mid(4);
  if (between) return key + QLatin1Char(' ') + value;
  if (kind == FilterFieldKind::String) {
    if (value.contains(QLatin1Char('%'))) return key + QStringLiteral(" like '") + value + QLatin1Char('\'');
    // Equality on a text field rebuilds the reference from the alias and the upper-case name, so
    // key "cod_prog" with alias A becomes "A.COD_PROG" even when saved without a prefix.
    const QString reference = alias.isEmpty() ? name : alias + QLatin1Char('.') + name;
    return reference + QStringLiteral("='") + value + QLatin1Char('\'');
  }
  return key + QLatin1Char('=') + value;
}

}  // namespace

QString savedQueryWhere(const std::vector<std::pair<QString, QString>>& conditions, const QString& alias,
                        const QString& company, const std::function<FilterFieldKind(const QString&)>& fieldKind) {
  QString where = QStringLiteral("WHERE ") + companyCondition(alias, company);
  for (const auto& [key, value] : conditions) {
    if (isDatePlaceholder(value)) continue;
    where += QStringLiteral(" AND ") + condition(key, value, alias, fieldKind);
  }
  return where;
}

QString savedQueryOrder(const std::vector<QString>& orderings) {
  QString order;
  for (const QString& value : orderings) {
    // The entries have fixed positions: eight characters of column, three skipped, then the
    // direction. "COD_EMPR   DESC" gives "COD_EMPR DESC".
    const QString column = value.left(8);
    const QString direction = value.mid(11);
    order +=
        (order.isEmpty() ? QStringLiteral("ORDER BY ") : QStringLiteral(",")) + column + QLatin1Char(' ') + direction;
  }
  return order;
}

// With base "SELECT * FROM T A WHERE A.COD_EMPR = 5 AND A.X = 1", the head is kept up to the blank
// after WHERE and the new clause follows, so the old "A.X = 1" is gone. A base without WHERE is
// kept whole and the clause is added behind it.
QString filteredStatement(const QString& base, const QString& alias, const QString& company, const QString& where,
                          const QString& order) {
  const qsizetype at = base.indexOf(QLatin1String("WHERE"), 0, Qt::CaseInsensitive);
  QString head = base;
  QString clause = where;
  if (at >= 0) {
    QString rest = base.mid(at + 5);
    // Spaces "=5" as "= 5" to match the form companyCondition writes. This changes the copy used
    // for the comparison; the head is cut from the untouched base.
    rest.replace(QLatin1Char('=') + company, QStringLiteral("= ") + company);
    const QString opening = companyCondition(alias, company);
    if (rest.trimmed().toUpper().startsWith(opening.toUpper())) {
      // The base statement opens with the company condition: the head keeps its WHERE and the clause follows it
      // without its own. Only the clause's opening word goes: a sub-select of a condition keeps its WHERE.
      qsizetype blanks = 0;
      while (at + 5 + blanks < base.size() && base.at(at + 5 + blanks).isSpace()) ++blanks;
      head = base.left(at + 5 + blanks);
      if (clause.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive)) clause.remove(0, 5);
    } else {
      // The base's WHERE is cut off as well, because the clause brings its own.
      head = base.left(at);
    }
  }
  return head + QLatin1Char(' ') + clause + QLatin1Char(' ') + order;
}

}  // namespace zentio::framework
