/*
 * Shared helpers for remote calls, dataset parameters and state, export lists, and text or array
 * lookups. Remote failures come back as a status and a text, while a dataset with pending changes
 * raises an exception. The lookups answer missing data with an empty string, a null or the
 * caller's default.
 */
#include "data/ancestor_services.h"

#include "util/strings.h"

namespace zentio::data {

// ---- remote functions ----

int AncestorServices::ExecRemoteFunctionTS(AppServerDispatch* connection, const QString& functionName,
                                           const db::Variant& inputs, db::Variant& outputs, QString& errorText) {
  // Both results are cleared first, so a failed call cannot leave values of an earlier one behind.
  outputs = db::Variant();
  errorText.clear();
  int status = 0;
  try {
    // Inputs are read from index 0. Two inputs have high bound 1, so n is 2 and the request runs
    // from 0 to 2: the function name, then the inputs moved up by one.
    const int n = inputs.isArray() && inputs.count() > 0 ? inputs.highBound() + 1 : 0;
    db::Variant request = db::Variant::array(0, n);
    request.setAt(0, db::Variant(functionName));
    for (int i = 0; i < n; ++i) request.setAt(i + 1, inputs.at(i));
    // Thrown inside the try, so a missing connection also reaches the caller as status 1 with a
    // text.
    if (!connection) throw Exception(QStringLiteral("No hay conexión con el servidor de aplicaciones"));
    std::vector<db::Variant> args{request, db::Variant()};
    status = connection->call(QStringLiteral("Generic"), args).toInt();
    const db::Variant& answer = args[1];
    // An answer that carries only its text, or is no array, leaves an empty array here rather than
    // an unset variant.
    outputs = db::Variant::array(0, -1);
    if (answer.isArray()) {
      // Element 0 of the answer is the message and the rest are the outputs, moved down by one:
      // with high bound 3, elements 1 to 3 become outputs 0 to 2.
      errorText = answer.at(0).toString();
      const int h = answer.highBound();
      if (h > 0) {
        outputs = db::Variant::array(0, h - 1);
        for (int j = 0; j < h; ++j) outputs.setAt(j, answer.at(j + 1));
      }
    }
  } catch (const std::exception& e) {
    // A message already taken from the answer is kept; the exception's own reason is used only
    // when there is none.
    if (util::trim(errorText).isEmpty()) {
      const QString reason = dynamic_cast<const Exception*>(&e) ? dynamic_cast<const Exception&>(e).message()
                                                                : QString::fromUtf8(e.what());
      errorText = QStringLiteral("Error al llamar la función remota ") + util::quotedStr(functionName) +
                  QStringLiteral("\r\nError: ") + reason;
    }
    status = 1;
  }
  return status;
}

int AncestorServices::ExecRemoteFunction(AppServerDispatch* connection, const QString& functionName,
                                         const db::Variant& inputs, db::Variant& outputs, QString& errorText) const {
  return ExecRemoteFunctionTS(connection, functionName, inputs, outputs, errorText);
}

// ---- parameters and state ----

std::int16_t AncestorServices::TipDatoOf(db::FieldType type) {
  switch (type) {
    case db::FieldType::String:
    case db::FieldType::WideString: return db::varString;
    case db::FieldType::SmallInt: return db::varSmallint;
    case db::FieldType::Integer: return db::varInteger;
    case db::FieldType::Boolean: return db::varBoolean;
    case db::FieldType::Float: return db::varDouble;
    case db::FieldType::Date:
    case db::FieldType::Time:
    case db::FieldType::DateTime: return db::varDate;
    // A field type without a case above is described as a variant instead of being refused.
    default: return db::varVariant;
  }
}

// A dataset without parameters leaves the dictionary null, not empty, so callers must test the
// pointer. The snapshot is built aside and moved in last, so an exception on the way keeps the
// previous one.
void AncestorServices::ObtenerDiccParams(const db::DataSet& dataSet, std::unique_ptr<TZDiccParams>& dictionary) {
  if (dataSet.params().isEmpty()) {
    dictionary.reset();
    return;
  }
  auto snapshot = std::make_unique<TZDiccParams>();
  for (const db::Param& p : dataSet.params()) (*snapshot)[p.name()] = TZParams{p.value(), TipDatoOf(p.dataType())};
  dictionary = std::move(snapshot);
}

void AncestorServices::ValidarDtsState(const db::DataSet& dataSet) {
  if (dataSet.state() == db::DataSetState::Edit || dataSet.state() == db::DataSetState::Insert) {
    throw ZentioException(
        QStringLiteral("Hay cambios pendientes que deben ser aplicados y/o cancelados antes de continuar. "
                       "Valide por favor."));
  }
}

// ---- detail datasets for export ----

void AncestorServices::ExportarConDetalle_Agregar(db::ClientDataSet* dataSet, const QString& title,
                                                  TZBeforeExportEvent beforeExport) {
  TZDatasetToExportList::ensureInstance().Add(dataSet, title, std::move(beforeExport));
}

void AncestorServices::ExportarConDetalle_Eliminar(db::ClientDataSet* dataSet) {
  // Looks the list up without creating it, unlike adding; removing a dataset that was not added
  // does nothing.
  TZDatasetToExportList* list = TZDatasetToExportList::instance();
  if (!list) return;
  const int index = list->IndexOf(dataSet);
  if (index >= 0) list->Delete(index);
}

// Cuts the text between two markers, where [BOF] and [EOF] stand for the ends of s. For "a<b>c"
// with "<" and ">", the positions are 1 and 3: without markers 2 to 3 gives "b", with them 1 to 4
// gives "<b>". A marker that is not found gives an empty string.
QString AncestorServices::CopyFromTo(const QString& s, const QString& a, const QString& b, bool includeMarkers) {
  const bool fromStart = a == QLatin1String("[BOF]");
  const bool toEnd = b == QLatin1String("[EOF]");
  const qsizetype posA = fromStart ? 0 : s.indexOf(a);
  const qsizetype lenA = fromStart ? 0 : a.size();
  const qsizetype posB = toEnd ? s.size() : s.indexOf(b);
  const qsizetype lenB = toEnd ? 0 : b.size();
  if (posA < 0 || posB < 0) return {};
  const qsizetype from = includeMarkers ? posA : posA + lenA;
  const qsizetype to = includeMarkers ? posB + lenB : posB;
  return to > from ? s.mid(from, to - from) : QString();
}

db::Variant AncestorServices::ValOfVarArray(const db::Variant& array, int index, const db::Variant& defaultValue) {
  db::Variant result = db::Variant::null();
  if (!defaultValue.isEmptyOrNull()) result = defaultValue;
  // The bounds are tested before the element is read. An index outside them, or an empty or null
  // element, keeps the default, or null when the default is itself empty.
  if (array.isArray() && array.highBound() >= index && index >= array.lowBound() && !array.at(index).isEmptyOrNull())
    result = array.at(index);
  return result;
}

}  // namespace zentio::data
