#pragma once

// The word processor of the workstation: the program the suite calls "winword.exe", mapped by the user's
// settings ("Programas", default LibreOffice Writer), else the desktop's opener for the document. The document
// goes as an argument of its own, never through a shell.

#include <QString>

namespace zentio::merge {

inline constexpr const char* kWordMissing =
    "No Fue Posible Abrir la Aplicación Word\rPosiblemente No se encuentra instalado.";

// Opens the document (its absolute path, so that no name can pass for an option); when neither the word processor
// nor the desktop's opener starts, says so with kWordMissing and an error icon.
void openWordProcessor(const QString& document);

}  // namespace zentio::merge
