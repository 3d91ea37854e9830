#pragma once

// The criteria text of the criteria dialog: one condition per field row that holds a usable expression, joined
// by " and " (the first opening the WHERE clause when asked), then the ordering. Plain code: the dialog reads its
// grid into the rows and shows nothing from here.

#include "qbe/core/tarcampos.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace zentio::qbe {

struct QbeCriteriaInput {
  QString tablePrefix;      // gStTabla: "NM_VOREL." or empty
  QString datePlaceholder;  // FStFormatoSesion, shown in empty date rows
  QChar dateSeparator = QLatin1Char('/');
  int clauswhere = 0;    // 1: the first criterion opens the WHERE clause
  QStringList ordering;  // the ordering list: "FIELD - ASC", "FIELD - DESC"
};

// The row's expression as the dialog shows it: the value, or the placeholder for an empty date row.
QString expressionShown(const TArCampos& campo, const QString& datePlaceholder);

// True when the expression would be left out of the statement (a command word, empty, an unfinished date, two
// quotes in a string criterion, an IN list on a memo, or text that would not stay inside its condition).
bool criterionDropped(const TArCampos& campo, const QString& expression, const QbeCriteriaInput& input);
// Why criterionDropped leaves the expression out, in words for the user ("está vacío" for an empty row); empty
// when the expression is written into the statement.
QString droppedReason(const TArCampos& campo, const QString& expression, const QbeCriteriaInput& input);

// AsignarSQL: stores expressions[i] into campos[i].lStValoCampo (for every row, also the dropped ones) and answers
// the criteria text followed by the ordering. Rows beyond the expressions given count as empty.
QString asignarSQL(TArCamposList& campos, const QStringList& expressions, const QbeCriteriaInput& input);

// " order by A ASC,B DESC" for the ordering list; empty when it is empty.
QString orderingText(const QStringList& ordering, const QString& tablePrefix);

}  // namespace zentio::qbe
