/*
 * Gives the Spanish text of the platform's errors and dialog captions, and rewords the database
 * refusals it recognises. The plain functions return a fixed text or put their arguments into one.
 * serverRefusal() does the most: it tries one pattern after another on the server's message,
 * brings the column names it finds to one form, asks the caller's RecordColumns for labels and
 * values, and ends in uniqueClash() or fieldRequired(). The compiled patterns and the caption
 * table are constant, so no call affects a later one.
 */
#include "util/messages.h"

#include <QRegularExpression>
#include <QStringList>

#include <iterator>

namespace zentio::messages {

QString invalidInteger(const QString& text) {
  return QStringLiteral("'%1' no es un número entero válido").arg(text);
}
QString invalidFloat(const QString& text) {
  return QStringLiteral("'%1' no es un número válido").arg(text);
}
QString invalidDate(const QString& text) {
  return QStringLiteral("'%1' no es una fecha válida").arg(text);
}
QString invalidDateTime(const QString& text) {
  return QStringLiteral("'%1' no es una fecha y hora válida").arg(text);
}
QString invalidGuid(const QString& text) {
  return QStringLiteral("'%1' no es un identificador de clase (GUID) válido").arg(text);
}
// Both names go in with one arg() call, which fills the places in a single pass: a "%2" inside
// fromType stays as text, where chained calls would replace it.
QString variantCast(const QString& fromType, const QString& toType) {
  return QStringLiteral("No se puede convertir un valor de tipo (%1) al tipo (%2)").arg(fromType, toType);
}

QString invalidFieldInteger(const QString& text, const QString& field) {
  return QStringLiteral("'%1' no es un número entero válido para el campo '%2'").arg(text, field);
}
QString invalidFieldFloat(const QString& text, const QString& field) {
  return QStringLiteral("'%1' no es un número válido para el campo '%2'").arg(text, field);
}
QString invalidFieldBoolean(const QString& text, const QString& field) {
  return QStringLiteral("'%1' no es un valor lógico válido para el campo '%2'").arg(text, field);
}
// All four texts go in with one call for the same reason: the value is free text and may itself
// hold something like "%3".
QString fieldOutOfRange(const QString& value, const QString& field, const QString& low, const QString& high) {
  return QStringLiteral("%1 no es un valor válido para el campo '%2'. Los valores permitidos van de %3 a %4")
      .arg(value, field, low, high);
}
QString fieldNotFound(const QString& field) {
  return QStringLiteral("No existe el campo '%1'").arg(field);
}
QString duplicateFieldName(const QString& field) {
  return QStringLiteral("El campo '%1' ya existe").arg(field);
}
QString fieldReadOnly(const QString& field) {
  return QStringLiteral("El campo '%1' no se puede modificar").arg(field);
}
QString fieldRequired(const QString& field) {
  return QStringLiteral("El campo '%1' debe tener un valor").arg(field);
}
QString parameterNotFound(const QString& parameter) {
  return QStringLiteral("No existe el parámetro '%1'").arg(parameter);
}

QString notEditing() {
  return QStringLiteral("Los datos no se están editando ni adicionando");
}
QString closedDataSet() {
  return QStringLiteral("No se puede realizar esta operación con los datos cerrados");
}
QString emptyDataSet() {
  return QStringLiteral("No se puede realizar esta operación sin registros");
}
QString readOnlyDataSet() {
  return QStringLiteral("Los datos son de solo lectura y no se pueden modificar");
}
QString recordNotFound() {
  return QStringLiteral("No se encontró el registro");
}
QString missingProvider() {
  return QStringLiteral("Faltan el proveedor de datos o los datos");
}
QString noFieldDefinitions() {
  return QStringLiteral("No se pueden crear los datos sin la definición de sus campos");
}

namespace reconcile {
QString caption() {
  return QStringLiteral("Error de actualización");
}
QString updateTypeLabel() {
  return QStringLiteral("Tipo de actualización:");
}
QString errorMessageLabel() {
  return QStringLiteral("Mensaje de error:");
}
QString actionGroup() {
  return QStringLiteral("Acción a tomar");
}
QString columnField() {
  return QStringLiteral("Campo");
}
QString columnModified() {
  return QStringLiteral("Valor modificado");
}
QString columnOriginal() {
  return QStringLiteral("Valor original");
}
QString columnConflicting() {
  return QStringLiteral("Valor en conflicto");
}
QString unchanged() {
  return QStringLiteral("<Sin cambios>");
}
QString null() {
  return QStringLiteral("<Nulo>");
}
QString ok() {
  return QStringLiteral("Aceptar");
}
QString cancel() {
  return QStringLiteral("Cancelar");
}
// Finds the caption by position: 0 gives "&Omitir", 5 gives "&Refrescar", and -1 or 6 an empty
// text. The order of the table is what ties a caption to its number, so an entry put in the middle
// shifts those after it.
QString actionCaption(int action) {
  static const char* const captions[] = {"&Omitir", "&Detener", "&Fusionar", "C&orregir", "Ca&ncelar", "&Refrescar"};
  if (action < 0 || action >= static_cast<int>(std::size(captions))) return {};
  return QString::fromUtf8(captions[action]);
}
QString modified() {
  return QStringLiteral("Modificado");
}
QString inserted() {
  return QStringLiteral("Adicionado");
}
QString deleted() {
  return QStringLiteral("Eliminado");
}
}  // namespace reconcile

namespace {

// "T.COL" (SQLite) or "col" (PostgreSQL) as the column's name in capitals, as the suite's tables spell it.
QString columnName(const QString& qualified) {
  QString name = qualified.trimmed();
  // Quotes go first, so that "T"."COL" is already T.COL when the dot is looked for.
  name.remove(QLatin1Char('"'));
  // The last dot counts, so a schema in front does no harm: MAIN.T.COL gives COL. A name without a
  // dot stays whole.
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) name = name.mid(dot + 1);
  return name.toUpper();
}

// An empty text gives a list with one empty part, not an empty list.
QStringList splitList(const QString& text) {
  QStringList parts;
  for (const QString& part : text.split(QLatin1Char(','))) parts << part.trimmed();
  return parts;
}

// Falls back to the column's own name when the label is blank, so that the message still names
// something. The function object is tested first because calling an empty std::function throws.
QString labelOf(const QString& column, const RecordColumns& record) {
  const QString label = record.label ? record.label(column) : QString();
  return label.trimmed().isEmpty() ? column : label.trimmed();
}

QString joinedWithAnd(const QStringList& parts) {
  // value(0) gives an empty text for an empty list, where last() below needs at least one element.
  // Three parts A, B, C come out as "A, B y C".
  if (parts.size() <= 1) return parts.value(0);
  return parts.mid(0, parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" y ") + parts.last();
}

QString uniqueClash(const QStringList& columns, const QStringList& serverValues, const RecordColumns& record) {
  QStringList pairs;
  for (qsizetype i = 0; i < columns.size(); ++i) {
    QString value = record.value ? record.value(columns[i]) : QString();
    // The screen's value is preferred and the server's fills in when that is empty. SQLite's
    // message carries no values, so the list is empty there and value(i) gives an empty text
    // instead of reading past the end.
    if (value.isEmpty()) value = serverValues.value(i);
    pairs << QStringLiteral("%1 = %2").arg(labelOf(columns[i], record), value);
  }
  return QStringLiteral("Ya existe un registro con %1.").arg(joinedWithAnd(pairs));
}

}  // namespace

// The first pattern that matches decides. For the PostgreSQL detail quoted below, with neither
// labels nor screen values at hand, the result is "Ya existe un registro con COD_EMPR = 1 y
// NRO_CARN = 5."
QString serverRefusal(const QString& serverMessage, const RecordColumns& record) {
  // SQLite: "UNIQUE constraint failed: NM_VOREL.COD_EMPR, NM_VOREL.NRO_CARN".
  static const QRegularExpression sqliteUnique(QStringLiteral("UNIQUE constraint failed: ([^\\n]+)"));
  // PostgreSQL, whose detail the server passes on: "Key (cod_empr, nro_carn)=(1, 5) already exists."
  static const QRegularExpression pgUnique(
      QStringLiteral("duplicate key value violates unique constraint[^\\n]*\\n\\s*Key \\(([^)]*)\\)=\\((.*)\\) "
                     "already exists"));
  // The captured name takes in dots and quotes, so table and column arrive together and
  // columnName() parts them.
  static const QRegularExpression sqliteNotNull(QStringLiteral("NOT NULL constraint failed: ([A-Za-z0-9_.\"]+)"));
  // Words between the column and "violates", such as the relation's name, are skipped, but only
  // within the same line.
  static const QRegularExpression pgNotNull(
      QStringLiteral("null value in column \"([^\"]+)\"[^\\n]* violates not-null constraint"));

  if (const auto m = sqliteUnique.match(serverMessage); m.hasMatch()) {
    QStringList columns;
    for (const QString& c : splitList(m.captured(1))) columns << columnName(c);
    return uniqueClash(columns, {}, record);
  }
  // The group with the values is greedy and runs to the last ") already exists" of the line, so a
  // value with parentheses stays whole: "=(1, A(2)) already exists" gives "1, A(2)".
  if (const auto m = pgUnique.match(serverMessage); m.hasMatch()) {
    QStringList columns;
    for (const QString& c : splitList(m.captured(1))) columns << columnName(c);
    return uniqueClash(columns, splitList(m.captured(2)), record);
  }
  if (const auto m = sqliteNotNull.match(serverMessage); m.hasMatch())
    return fieldRequired(labelOf(columnName(m.captured(1)), record));
  if (const auto m = pgNotNull.match(serverMessage); m.hasMatch())
    return fieldRequired(labelOf(columnName(m.captured(1)), record));
  // Only the beginning is compared, so anything the server adds after these words does not matter.
  if (serverMessage.startsWith(QLatin1String("Record not found or changed by another user")))
    return QStringLiteral("El registro ya no existe o fue cambiado por otro usuario");
  return serverMessage;
}

}  // namespace zentio::messages
