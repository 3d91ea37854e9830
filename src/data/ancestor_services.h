#pragma once

// The data side of the services every client form has (TFrmCliAncestro, data/forms/tfrmcliancestro.h): remote
// functions, the parameter dictionary, the unsaved-changes guard, the detail datasets for export and small value
// helpers. Qt Core only; the forms inherit them.

#include "data/appserverdispatch.h"
#include "data/tzdatasettoexportlist.h"
#include "data/tzparams.h"
#include "data/zentioexception.h"
#include "db/client_dataset.h"
#include "db/variant.h"

#include <QString>

#include <cstdint>
#include <memory>

namespace zentio::data {

class AncestorServices {
 public:
  // Calls the server's Generic method with [function name, inputs...]; status 0 is success. Never raises: a
  // failure answers 1 with the reason in errorText. inputs: a variant array or empty. outputs: the answer's
  // elements after the first (an empty array when there are none).
  static int ExecRemoteFunctionTS(AppServerDispatch* connection, const QString& functionName, const db::Variant& inputs,
                                  db::Variant& outputs, QString& errorText);
  int ExecRemoteFunction(AppServerDispatch* connection, const QString& functionName, const db::Variant& inputs,
                         db::Variant& outputs, QString& errorText) const;

  // Snapshot of the dataset's parameters by name; a dataset without parameters leaves no dictionary.
  static void ObtenerDiccParams(const db::DataSet& dataSet, std::unique_ptr<TZDiccParams>& dictionary);
  // The variant type code a parameter of the field type is sent as.
  static std::int16_t TipDatoOf(db::FieldType type);

  // Raises ZentioException while the dataset holds an edit or insert.
  static void ValidarDtsState(const db::DataSet& dataSet);

  static void ExportarConDetalle_Agregar(db::ClientDataSet* dataSet, const QString& title,
                                         TZBeforeExportEvent beforeExport = {});
  static void ExportarConDetalle_Eliminar(db::ClientDataSet* dataSet);

  // The text between the first A and the first B ("[BOF]": the start, "[EOF]": the end), with or without the
  // markers; empty when a marker does not occur.
  static QString CopyFromTo(const QString& s, const QString& a, const QString& b, bool includeMarkers);
  // The element at the index when the array has one there that is neither empty nor null; else the default when
  // it is neither; else null.
  static db::Variant ValOfVarArray(const db::Variant& array, int index, const db::Variant& defaultValue = {});
};

}  // namespace zentio::data
