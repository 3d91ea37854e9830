/*
 * Text helpers without state: they read the number out of a menu caption and build the statement
 * and the message of a column's sum.
 */
#include "framework/tools_menu.h"

#include "util/delphi_format.h"

namespace zentio::framework {

int toolItemNumber(const QString& caption) {
  const qsizetype blank = caption.indexOf(QLatin1Char(' '));
  const QString head = (blank < 0 ? caption : caption.left(blank)).trimmed();
  const qsizetype amp = head.indexOf(QLatin1Char('&'));
  // Only the first "&" is taken out, wherever it stands: "1&2 Nombre" also gives 12.
  const QString digits = amp < 0 ? head : head.left(amp).trimmed() + head.mid(amp + 1).trimmed();
  bool ok = false;
  const int number = digits.toInt(&ok);
  return ok ? number : 0;
}

QString columnSumStatement(const QString& statement, const QString& alias, const QString& field) {
  const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  QString text = statement;
  // The ordering goes because the sum is a single row, and many servers reject ordering it by a
  // plain column. A statement without FROM leaves just the SELECT line.
  const qsizetype order = text.indexOf(QStringLiteral("ORDER BY"), 0, Qt::CaseInsensitive);
  if (order >= 0) text.truncate(order);
  const qsizetype from = text.indexOf(QStringLiteral("FROM"), 0, Qt::CaseInsensitive);
  const QString fromPart = from < 0 ? QString() : text.mid(from);
  return QStringLiteral(" SELECT SUM(") + prefix + field + QStringLiteral(")\r\n") + fromPart;
}

QString columnSumText(const QString& label, double sum) {
  return label + QStringLiteral(" : ") + util::formatFloat(QStringLiteral("#,###.##"), sum);
}

}  // namespace zentio::framework
