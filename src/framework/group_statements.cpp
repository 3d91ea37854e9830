#include "framework/group_statements.h"

#include "util/exceptions.h"

namespace zentio::framework {

namespace {

qsizetype find(const QString& text, const char* keyword, qsizetype from = 0) {
  return text.indexOf(QLatin1String(keyword), from, Qt::CaseInsensitive);
}

bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The part of the statement after its first FROM, up to WHERE, or up to ORDER BY, or to the end.
QString fromListOf(const QString& statement) {
  const qsizetype from = find(statement, "FROM");
  if (from < 0) return {};
  const qsizetype begin = from + 4;
  qsizetype end = find(statement, "WHERE", begin);
  if (end < 0) end = find(statement, "ORDER BY", begin);
  if (end < 0) end = statement.size();
  return statement.mid(begin, end - begin).trimmed();
}

// The list split at its first comma: one or two parts, each trimmed.
QStringList splitAtFirstComma(const QString& list) {
  const qsizetype comma = list.indexOf(QLatin1Char(','));
  if (comma < 0) return {list.trimmed()};
  return {list.left(comma).trimmed(), list.mid(comma + 1).trimmed()};
}

QString textAfterFirstBlank(const QString& part) {
  const qsizetype blank = part.indexOf(QLatin1Char(' '));
  return blank < 0 ? QString() : part.mid(blank).trimmed();
}

}  // namespace

QString removeAliasPrefix(const QString& text, const QString& alias) {
  if (alias.isEmpty()) return text;
  const QString prefix = alias + QLatin1Char('.');
  QString out;
  out.reserve(text.size());
  bool quoted = false;
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('\'')) {
      // A doubled quote inside a literal is part of it; either way the quote itself is kept.
      quoted = !quoted;
      out += c;
      ++i;
      continue;
    }
    if (!quoted && (i == 0 || !isWordChar(text.at(i - 1))) &&
        QStringView(text).mid(i).startsWith(prefix, Qt::CaseInsensitive)) {
      i += prefix.size();
      continue;
    }
    out += c;
    ++i;
  }
  return out;
}

QString fromList(const QString& statement) {
  return fromListOf(statement);
}

QString conditionPart(const QString& statement) {
  const qsizetype where = find(statement, "WHERE");
  if (where < 0) return {};
  const qsizetype order = find(statement, "ORDER BY", where);
  const qsizetype end = order < 0 ? statement.size() : order;
  return statement.mid(where, end - where).trimmed();
}

QString joinKeyList(const QString& alias, const QStringList& keyFields) {
  QStringList keys;
  keys.reserve(keyFields.size());
  for (const QString& name : keyFields) keys << alias + QLatin1Char('.') + name.toUpper();
  return keys.join(QLatin1Char(','));
}

QString joinCondition(const QString& alias, const QStringList& keyFields) {
  QString join;
  for (const QString& name : keyFields) {
    join += QStringLiteral("\r\rAND MNTB.") + name + QStringLiteral(" = ") + alias + QLatin1Char('.') + name;
  }
  return join;
}

QStringList groupDeleteLines(const QString& statement, const QString& mainTable, const QStringList& keyFields,
                             const QString& engine) {
  const QString table = mainTable.trimmed();
  if (table.isEmpty()) {
    throw zentio::Exception(QStringLiteral("No se ha asignado la tabla principal en la consulta del programa."));
  }
  const QString list = fromListOf(statement);
  const QString condition = conditionPart(statement);
  const QStringList parts = splitAtFirstComma(list);

  if (parts.size() == 1) {
    const qsizetype blank = list.indexOf(QLatin1Char(' '));
    if (blank < 0) return {QStringLiteral("DELETE"), list + QLatin1Char(' ') + condition};
    const QString alias = list.mid(blank).trimmed();
    const QString where = condition.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)
                              ? condition
                              : removeAliasPrefix(condition, alias);
    return {QStringLiteral("DELETE"), list.left(blank) + QLatin1Char(' ') + where};
  }

  QString alias;
  for (const QString& part : parts) {
    if (part.toUpper().contains(table.toUpper())) {
      alias = textAfterFirstBlank(part);
      break;
    }
  }
  if (keyFields.isEmpty()) {
    throw zentio::Exception(
        QStringLiteral("La consulta del programa no tiene campos llave: no es posible borrar la selección en grupo."));
  }
  const QString head = engine == QLatin1String("MSSQL") ? QStringLiteral("DELETE MNTB") : QStringLiteral("DELETE");
  const QString body = QStringLiteral("FROM ") + table.toUpper() + QStringLiteral(" MNTB\r\n") +
                       QStringLiteral("WHERE EXISTS(SELECT ") + joinKeyList(alias, keyFields) + QStringLiteral("\r\n") +
                       QStringLiteral("             FROM ") + list + QStringLiteral("\r\n") + QString(12, u' ') +
                       QLatin1Char(' ') + condition + joinCondition(alias, keyFields) + QLatin1Char(')');
  return {head, body};
}

QString statementText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text.trimmed();
}

QString logTablePart(const QString& statement, const QString& type) {
  QString upper = statement.toUpper();
  const bool isDelete = type == QLatin1String("D");
  const qsizetype end = upper.indexOf(QLatin1String(isDelete ? "WHERE" : "SET"));
  if (end >= 0) upper.truncate(end);
  upper.remove(QLatin1String(isDelete ? "DELETE" : "UPDATE"));
  upper.remove(QLatin1String("FROM"));
  return upper.trimmed();
}

}  // namespace zentio::framework
