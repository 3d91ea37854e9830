/*
 * Prints the current note through a function of a separately loaded library, and returns false if
 * the library or that function is not available.
 */
#include "notes/note_printer.h"

#include "notes/notes_data.h"
#include "ui/services/application.h"
#include "ui/services/suite_library.h"

#include <QWidget>

namespace zentio::notes {

namespace {

// Points into the string's own buffer, so the QString must outlive the call and stay unchanged.
const char16_t* wide(const QString& text) {
  return reinterpret_cast<const char16_t*>(text.utf16());
}

}  // namespace

bool printNote(NotesData& data) {
  ui::SuiteLibrary library(QStringLiteral("ZQuNota.dll"), ui::SuiteLibrary::Lifetime::ForCall);
  try {
    library.load();
  } catch (const ui::ESuiteLibraryError&) {
    return false;
  }
  QWidget* mainForm = ui::application().mainForm();
  // Without a main form the library gets 0 as window handle.
  const unsigned long long handle = mainForm ? static_cast<unsigned long long>(mainForm->winId()) : 0;
  // Kept in a local so that the pointer from wide() stays valid during the call.
  const QString statement = data.QryGnNotas.commandText();
  try {
    library.call<PImprimirNotaFn>("PImprimirNota", handle, static_cast<void*>(data.QryGnNotas.remoteServer()),
                                  wide(data.FUsuario), wide(data.FNombreForma), wide(data.FNombreCampo),
                                  wide(data.FTemaCampo), wide(data.FAliasName), wide(statement));
  } catch (const ui::ESuiteLibraryError& e) {
    // A missing function counts as a missing library; other errors go to the caller.
    if (e.reason() == ui::ESuiteLibraryError::Reason::SymbolMissing) return false;
    throw;
  }
  return true;
}

}  // namespace zentio::notes
