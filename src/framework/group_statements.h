#pragma once

// The statements of the master form's group operations, built from the main dataset's statement as plain text:
// the group DELETE and the table part of the operations log. Keywords are found
// ignoring case; everything else is taken as written, since the server runs the text as given.

#include "framework/tarreglocampos.h"

#include <QString>
#include <QStringList>

namespace zentio::framework {

// Every `alias.` (ignoring case) removed from the text, except inside quoted literals: 'NIV.1' is a value of the
// condition, not a column of the table aliased NIV.
QString removeAliasPrefix(const QString& text, const QString& alias);

// The FROM list (up to WHERE or ORDER BY, or the end), trimmed; empty without FROM.
QString fromList(const QString& statement);
// The condition from its WHERE up to the ordering or the end, trimmed; empty without WHERE.
QString conditionPart(const QString& statement);

// The group DELETE of the selection as lines: a one-table selection is deleted by its own condition, a join
// through the main table aliased MNTB for every row whose key is among the selected rows. `keyFields` are the
// dataset's key fields in field order; `engine` is the login's database engine. Raises when there is no main
// table, or a join without key fields.
QStringList groupDeleteLines(const QString& statement, const QString& mainTable, const QStringList& keyFields,
                             const QString& engine);

// The key list ("X.COD_EMPR,X.RMT_SOLI") and the join condition of a statement on a join, as the group delete
// and the group update correlate the main table MNTB with the selection aliased X.
QString joinKeyList(const QString& alias, const QStringList& keyFields);
QString joinCondition(const QString& alias, const QStringList& keyFields);

// The lines of a list as one text: every line followed by CR LF, then trimmed.
QString statementText(const QStringList& lines);

// The words that make a group update ignore a value, whatever else it says.
bool containsCommandWord(const QString& value);
// A value for a number field as the statement takes it: the number as typed, a decimal comma read as a point;
// empty when the value is no number.
QString numberLiteral(const QString& value);
// The value as an SQL string literal: in single quotes, inner quotes doubled.
QString quotedLiteral(const QString& value);

// The group UPDATE of the selection from the rows of the dialog (name, type, value); `aliasUpd` receives the
// prefix of the assigned columns ("MNTB." on a join). Empty when no row gives an assignment.
QString groupUpdateStatement(const QString& statement, const QString& mainTable, const TArregloCamposList& rows,
                             const QStringList& keyFields, const QString& engine, QString* aliasUpd = nullptr);

// What the operations log records as the table of a group statement of type "D" (delete) or "E" (update).
QString logTablePart(const QString& statement, const QString& type);

}  // namespace zentio::framework
