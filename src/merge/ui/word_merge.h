#pragma once

// The Word merge of a maintenance form: "&Insertar" (the creation dialog TFrmCrearWord), "&Eliminar"
// (TFrmEliminarWord), "E&ditar" (TFrmEditarWord) and the run of a stored definition from the form's menu. The
// form hands in what the dialogs work with; errors reach the caller with the messages' prefixes.

#include "merge/merge_data_file.h"

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace zentio::db {
class DataSet;
}
namespace zentio::data {
class SDCOMConnection;
}

namespace zentio::merge {

inline constexpr const char* kCreateErrorPrefix =
    "Se produjo un error durante la creación de la combinación de correspondencia: ";
inline constexpr const char* kOpenErrorPrefix =
    "Se produjo un error durante la apertura de la combinación de correspondencia: ";
inline constexpr const char* kDeleteErrorPrefix =
    "Se produjo un error durante la eliminación de la combinación de correspondencia: ";

struct WordMergeContext {
  data::SDCOMConnection* connection = nullptr;
  std::int16_t company = 0;
  QString user;
  QString program;
  bool auditor = false;
  // The form's component name, part of the default file names.
  QString formName;
  // The form's query, which the data file is made of.
  db::DataSet* query = nullptr;
  // A progress window for one data file; unset, none is shown.
  std::function<MergeProgress()> progress;
  QWidget* parent = nullptr;
};

// The creation dialog; answers whether a definition was stored (the menu's items are then made again).
bool insertWordMerge(const WordMergeContext& context);
// The deletion dialog; answers whether definitions were deleted.
bool deleteWordMerges(const WordMergeContext& context);
// The edit dialog.
void editWordMerges(const WordMergeContext& context);
// The stored definition of that number: its data file made again from the query, then its template opened in the
// word processor. Nothing happens for a number that is not stored.
void runWordMerge(const WordMergeContext& context, int number);

}  // namespace zentio::merge
