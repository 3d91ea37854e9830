#pragma once

// The platform's own messages, in the one Spanish catalogue the user reads: the dataset engine's errors, the
// conversions', the reconcile dialog's texts and the application server's refusals, which the server words in its
// engine's language and the client says again in the suite's. The screens' own texts stay where they are.

#include <QString>

#include <functional>

namespace zentio::messages {

// ---- conversions ----
QString invalidInteger(const QString& text);
QString invalidFloat(const QString& text);
QString invalidDate(const QString& text);
QString invalidDateTime(const QString& text);
QString invalidGuid(const QString& text);
QString variantCast(const QString& fromType, const QString& toType);

// ---- fields ----
QString invalidFieldInteger(const QString& text, const QString& field);
QString invalidFieldFloat(const QString& text, const QString& field);
QString invalidFieldBoolean(const QString& text, const QString& field);
QString fieldOutOfRange(const QString& value, const QString& field, const QString& low, const QString& high);
QString fieldNotFound(const QString& field);
QString duplicateFieldName(const QString& field);
QString fieldReadOnly(const QString& field);
QString fieldRequired(const QString& field);
QString parameterNotFound(const QString& parameter);

// ---- datasets ----
QString notEditing();
QString closedDataSet();
QString emptyDataSet();
QString readOnlyDataSet();
QString recordNotFound();
QString missingProvider();
QString noFieldDefinitions();

// ---- the reconcile dialog ----
namespace reconcile {
QString caption();  // "Error de actualización"
QString updateTypeLabel();
QString errorMessageLabel();
QString actionGroup();
QString columnField();
QString columnModified();
QString columnOriginal();
QString columnConflicting();
QString unchanged();
QString null();
QString ok();
QString cancel();
// Skip, Abort, Merge, Correct, Cancel, Refresh, with their mnemonics.
QString actionCaption(int action);
QString modified();
QString inserted();
QString deleted();
}  // namespace reconcile

// ---- the application server's refusals ----

// What the client knows of the record the server refused: a column's label ("" when the dataset has no such
// field) and its value as the screen shows it.
struct RecordColumns {
  std::function<QString(const QString& column)> label;
  std::function<QString(const QString& column)> value;
};

// The server's message for a refused record in the suite's words: a unique key that clashes names each column
// with its label and value ("Ya existe un registro con No. Carné = 5"), a missing required value names the
// column's label, a record changed by another user says so. A message of another kind is passed on as it came.
QString serverRefusal(const QString& serverMessage, const RecordColumns& record);

}  // namespace zentio::messages
