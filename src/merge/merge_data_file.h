#pragma once

// The merge's data source: the chosen fields of the form's query as a text file the word processor reads, in the
// workstation's single-byte code page (Windows-1252). Line 1 holds the fields' labels, then one line per record
// holds their values as text; every label and value is followed by a TAB and every line ends in CR LF. Values are
// written as they are: a TAB or line break inside a value is not quoted.

#include "db/dataset.h"
#include "db/field.h"

#include <QString>

#include <functional>
#include <vector>

namespace zentio::merge {

inline constexpr const char* kOverwriteDataFileQuestion = "Desea Sobreescribir el Archivo de Datos Existente?";
inline constexpr const char* kDataFileError =
    "Error Creando el Archivo de Datos. Verifique que el Directorio Exista y que el Nombre del Archivo este Correcto.";
inline constexpr const char* kProgressItem = "Generando Registros...";
inline constexpr const char* kProgressMessage = "Combinación con Word";

// The progress window of the record loop. Unset slots show nothing and never stop.
struct MergeProgress {
  std::function<void(int records, const QString& item, const QString& message)> start;
  // After each record; false when the user stopped the process.
  std::function<bool()> recordDone;
  std::function<void()> finish;
};

// Writes the data file at `path`. An existing file is replaced only when the user answers Yes to the overwrite
// question (through the dialogs service); No keeps it byte for byte and answers false. The query's controls are
// suspended meanwhile and it is left on its first record; the lines written before an error or a stop are saved.
// Failures raise zentio::Exception with kDataFileError, two carriage returns and the reason.
bool writeMergeDataFile(db::DataSet& query, const std::vector<const db::Field*>& fields, const QString& path,
                        const MergeProgress& progress = {});

}  // namespace zentio::merge
