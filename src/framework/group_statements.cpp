/*
 * Turns a SELECT held as plain text into the DELETE or UPDATE that covers the same rows, by
 * searching for keywords and cutting out the text between them. Both builders take the FROM list
 * and split it at its first comma. One part means a one-table statement that reuses the
 * selection's own condition; two parts mean a join, where the main table becomes MNTB and is tied
 * to the selection by key inside an EXISTS. Nothing is run and no state is kept here: the result
 * is text, and the parameters of the update stay in it by name.
 */
#include "framework/group_statements.h"

#include "util/exceptions.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace zentio::framework {

namespace {

// Gives -1 when the keyword is absent, so callers test for a negative position before they cut.
qsizetype find(const QString& text, const char* keyword, qsizetype from = 0) {
  return text.indexOf(QLatin1String(keyword), from, Qt::CaseInsensitive);
}

// The underscore counts as part of a name, as in ACT_USUA, so an alias is not recognised in the
// middle of a longer identifier.
bool isWordChar(QChar c) {
  return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The part of the statement after its first FROM, up to WHERE, or up to ORDER BY, or to the end.
QString fromListOf(const QString& statement) {
  // "SELECT X.A FROM T1 X, T2 Y WHERE X.A = 1" gives "T1 X, T2 Y". ORDER BY is looked for when
  // there is no WHERE, because an existing WHERE already ends the list.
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
  // A list of three tables still gives two parts, the second holding the remaining comma. Callers
  // read two parts as "this is a join", not as the number of tables.
  const qsizetype comma = list.indexOf(QLatin1Char(','));
  if (comma < 0) return {list.trimmed()};
  return {list.left(comma).trimmed(), list.mid(comma + 1).trimmed()};
}

// "GN_PROGR P" gives "P"; a table written without an alias gives an empty text, which callers take
// as no alias.
QString textAfterFirstBlank(const QString& part) {
  const qsizetype blank = part.indexOf(QLatin1Char(' '));
  return blank < 0 ? QString() : part.mid(blank).trimmed();
}

}  // namespace

// Copies the text character by character and jumps over the prefix where it starts a name outside
// quotes. With alias NIV, "NIV.COD = 'NIV.1'" becomes "COD = 'NIV.1'".
QString removeAliasPrefix(const QString& text, const QString& alias) {
  // An empty alias would make the prefix a lone point, and a number written as .5 would lose its
  // point.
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
    // The preceding character must not belong to a name: with alias A, the "A." inside "DATA.COD"
    // stays because a T stands before it.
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

// The word WHERE stays in the result, so a builder can put the condition straight after a table or
// a SET list. ORDER BY is searched from the WHERE onwards.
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

// For alias X and field COD_EMPR this adds "AND MNTB.COD_EMPR = X.COD_EMPR". The text starts with
// AND, so it has to continue a condition that is already open.
QString joinCondition(const QString& alias, const QStringList& keyFields) {
  QString join;
  for (const QString& name : keyFields) {
    join += QStringLiteral("\r\rAND MNTB.") + name + QStringLiteral(" = ") + alias + QLatin1Char('.') + name;
  }
  return join;
}

// The answer is two lines, the DELETE head and the rest. A one-table delete takes its table name
// from the FROM list; `mainTable` is needed to find the alias and name the target of a join, but
// it is checked in both cases.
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
    // Without a blank the list is a bare table name, so there is no alias to remove from the
    // condition.
    if (blank < 0) return {QStringLiteral("DELETE"), list + QLatin1Char(' ') + condition};
    const QString alias = list.mid(blank).trimmed();
    const QString where = condition.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)
                              ? condition
                              : removeAliasPrefix(condition, alias);
    return {QStringLiteral("DELETE"), list.left(blank) + QLatin1Char(' ') + where};
  }

  QString alias;
  // The alias comes from the first part that contains the main table's name, ignoring case; it
  // qualifies the key fields in the EXISTS.
  for (const QString& part : parts) {
    if (part.toUpper().contains(table.toUpper())) {
      alias = textAfterFirstBlank(part);
      break;
    }
  }
  // The key fields are what ties MNTB to the selected rows, so a join without them is refused
  // before any text is built.
  if (keyFields.isEmpty()) {
    throw zentio::Exception(
        QStringLiteral("La consulta del programa no tiene campos llave: no es posible borrar la selección en grupo."));
  }
  // SQL Server wants the alias named after DELETE when the FROM clause declares it: "DELETE MNTB"
  // and then "FROM T MNTB".
  const QString head = engine == QLatin1String("MSSQL") ? QStringLiteral("DELETE MNTB") : QStringLiteral("DELETE");
  // The inner SELECT repeats the whole FROM list and condition, then adds the key comparison, so a
  // row of MNTB goes when its key is found in the selection.
  const QString body = QStringLiteral("FROM ") + table.toUpper() + QStringLiteral(" MNTB\r\n") +
                       QStringLiteral("WHERE EXISTS(SELECT ") + joinKeyList(alias, keyFields) + QStringLiteral("\r\n") +
                       QStringLiteral("             FROM ") + list + QStringLiteral("\r\n") + QString(12, u' ') +
                       QLatin1Char(' ') + condition + joinCondition(alias, keyFields) + QLatin1Char(')');
  return {head, body};
}

// The words are matched anywhere in the value and ignoring case, so "Border" is refused because it
// contains ORDER.
bool containsCommandWord(const QString& value) {
  static const char* const kWords[] = {"SELECT", "DELETE", "CREATE", "GRANT", "ALTER", "REPLACE", "ORDER", "DROP"};
  const QString upper = value.toUpper();
  return std::any_of(std::begin(kWords), std::end(kWords),
                     [&upper](const char* word) { return upper.contains(QLatin1String(word)); });
}

// Tries the text as typed, then with commas turned into points: "1,5" fails first and comes back
// as "1.5", while "1,234.5" becomes "1.234.5" and gives an empty text. The text is returned rather
// than the parsed number, so no digits are lost to rounding.
QString numberLiteral(const QString& value) {
  QLocale c = QLocale::c();
  // Without this the C locale would take the comma of "1,234" as a thousands separator and the
  // first try would accept it.
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  for (QString text : {value.trimmed(), value.trimmed().replace(QLatin1Char(','), QLatin1Char('.'))}) {
    bool ok = false;
    const double number = c.toDouble(text, &ok);
    // The finite test turns away "inf" and "nan", which the conversion itself accepts.
    if (ok && std::isfinite(number)) return text;
  }
  return {};
}

QString quotedLiteral(const QString& value) {
  QString doubled = value;
  doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// Builds the head, the SET list and the condition in that order. Rows with an empty value, a
// command word or a type other than N, S or D are passed over, and their columns keep what they
// hold.
QString groupUpdateStatement(const QString& statement, const QString& mainTable, const TArregloCamposList& rows,
                             const QStringList& keyFields, const QString& engine, QString* aliasUpd) {
  const QString text = statement.trimmed();
  const QString table = mainTable.trimmed().toUpper();
  const QString list = fromListOf(text);
  const QStringList parts = splitAtFirstComma(list);
  const bool join = parts.size() == 2;
  const bool mssql = engine == QLatin1String("MSSQL");

  QString head;
  QString prefix;
  QString alias;
  if (!join) {
    head = QStringLiteral("UPDATE ") + table;
    alias = textAfterFirstBlank(list);
  } else {
    // On SQL Server the head names just the alias and the table follows in a FROM clause after the
    // SET list; other engines declare the alias in the head.
    head = mssql ? QStringLiteral("UPDATE MNTB") : QStringLiteral("UPDATE ") + table + QStringLiteral(" MNTB");
    prefix = QStringLiteral("MNTB.");
    for (const QString& part : parts) {
      if (part.toUpper().contains(table)) {
        alias = textAfterFirstBlank(part);
        break;
      }
    }
  }
  // Set before the early return below, so the caller gets the prefix even when no statement
  // results.
  if (aliasUpd) *aliasUpd = prefix;

  QString set;
  for (const TArregloCampos& row : rows) {
    const QString value = row.valor.trimmed();
    if (value.isEmpty() || containsCommandWord(value)) continue;
    QString literal;
    if (row.tipo == QLatin1String("N")) {
      literal = numberLiteral(value);
      // A value that is no number drops this row alone; the other assignments still go in.
      if (literal.isEmpty()) continue;
    } else if (row.tipo == QLatin1String("S") || row.tipo == QLatin1String("D")) {
      literal = quotedLiteral(value);
    } else {
      continue;
    }
    set += set.isEmpty() ? QStringLiteral("SET ") : QStringLiteral(", \r\n");
    set += prefix + row.campo + QStringLiteral(" = ") + literal;
  }
  // Tested before the ACT_ columns are appended; otherwise a dialog without usable values would
  // still update those three columns.
  if (set.isEmpty()) return {};
  set += QStringLiteral(", \r\n") + prefix + QStringLiteral("ACT_USUA = :PST_COD_USUA,\r\n") + prefix +
         QStringLiteral("ACT_HORA = :PDT_ACT_HORA,\r\n") + prefix + QStringLiteral("ACT_ESTA = :PST_ACT_ESTA");

  QString condition = conditionPart(text);
  if (join) {
    if (keyFields.isEmpty()) {
      throw zentio::Exception(QStringLiteral(
          "La consulta del programa no tiene campos llave: no es posible actualizar la selección en grupo."));
    }
    condition = QStringLiteral("WHERE EXISTS(SELECT ") + joinKeyList(alias, keyFields) + QStringLiteral("\r\n") +
                QStringLiteral("             FROM ") + list + QStringLiteral("\r\n") + QString(13, u' ') + condition +
                joinCondition(alias, keyFields) + QLatin1Char(')');
    if (mssql) condition = QStringLiteral("FROM ") + table + QStringLiteral(" MNTB\r\n") + condition;
  } else if (!alias.isEmpty() && !condition.contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
    // The one-table head names the table without its alias, so the prefix has to leave the
    // condition too.
    condition = removeAliasPrefix(condition, alias);
  }
  return head + QStringLiteral("\r\n") + set + QStringLiteral("\r\n") + condition;
}

QString statementText(const QStringList& lines) {
  QString text;
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text.trimmed();
}

// Cuts at WHERE or SET first, so that the words removed afterwards come from the table part alone.
// "UPDATE GN_X SET A = 1" with type "E" gives "GN_X". A type other than "D" is handled as an
// update.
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
