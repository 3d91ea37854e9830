#pragma once

// Printing a note is the suite library's: PImprimirNota of ZQuNota.dll (libZQuNota.so), loaded for the call and
// released afterwards. Nothing happens when the library or its export is absent.

namespace zentio::notes {

class NotesData;

// The C signature of the export: main window handle, the notes dataset's remote server, user, form, field,
// value, alias, and the notes dataset's statement; strings as NUL-terminated UTF-16.
using PImprimirNotaFn = void(unsigned long long, void*, const char16_t*, const char16_t*, const char16_t*,
                             const char16_t*, const char16_t*, const char16_t*);

// True when the library was there and called.
bool printNote(NotesData& data);

}  // namespace zentio::notes
