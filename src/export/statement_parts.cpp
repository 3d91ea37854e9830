/*
 * Cuts SQL statements by case-insensitive text search, without parsing them; a keyword that is not
 * found gives an empty part.
 */
#include "export/statement_parts.h"

namespace zentio::exporting {

namespace {

const QString kWhere = QStringLiteral("WHERE");
const QString kOrderBy = QStringLiteral("ORDER BY");

}  // namespace

QString conditionPart(const QString& statement) {
  const qsizetype where = statement.indexOf(kWhere, 0, Qt::CaseInsensitive);
  if (where < 0) return {};
  // Searching from WHERE on keeps the length positive: "SELECT A FROM T WHERE A=1 ORDER BY A"
  // gives "WHERE A=1 ", trailing space included.
  const qsizetype order = statement.indexOf(kOrderBy, where, Qt::CaseInsensitive);
  return order < 0 ? statement.mid(where) : statement.mid(where, order - where);
}

QString orderPart(const QString& statement) {
  const qsizetype order = statement.indexOf(kOrderBy, 0, Qt::CaseInsensitive);
  return order < 0 ? QString() : statement.mid(order);
}

QString conditionsFor(const QString& statement, const QString& conditions) {
  if (!statement.contains(kWhere, Qt::CaseInsensitive)) return conditions;
  QString joined = conditions;
  const qsizetype where = joined.indexOf(kWhere, 0, Qt::CaseInsensitive);
  // "WHERE A=1" becomes "AND A=1"; conditions without WHERE stay as they are.
  if (where >= 0) joined.replace(where, kWhere.size(), QStringLiteral("AND"));
  return joined;
}

}  // namespace zentio::exporting
