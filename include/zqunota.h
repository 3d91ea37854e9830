/* The suite's note printer library, libZQuNota.so (the suite's "ZQuNota.dll").
 *
 * The notes form loads it for the call of its print button and releases it afterwards. On x86-64 Linux there is
 * one C calling convention; the suite's stdcall becomes it. Texts are zero-terminated UTF-16.
 */
#ifndef ZENTIO_ZQUNOTA_H
#define ZENTIO_ZQUNOTA_H

#ifdef __cplusplus
extern "C" {
#endif

/* Prints the notes that `statement` selects for `user` on `form` (and on the value `value` of `field` when a field
 * is given), each with its header data, its lines and free text, and the names of its attached files. The user
 * chooses the printer in a printer dialog over `window` (a native window handle, 0 for none) or a PDF file in a
 * file dialog.
 *
 * `remoteServer` is the notes dataset's remote server: the module's zentio::db::Provider, through which the
 * library reads the notes (provider "DtsPGnNotas") and their files ("DtsPGnNfile") with the module's own session.
 * `alias` is the module's alias name (unused by this library).
 *
 * When the environment variable ZENTIO_ZQUNOTA_PDF names a file, the notes are written there as PDF without any
 * dialog (for tests and headless runs). */
__attribute__((visibility("default"))) void PImprimirNota(unsigned long long window, void* remoteServer,
                                                          const char16_t* user, const char16_t* form,
                                                          const char16_t* field, const char16_t* value,
                                                          const char16_t* alias, const char16_t* statement);

typedef void (*PImprimirNotaFunction)(unsigned long long window, void* remoteServer, const char16_t* user,
                                      const char16_t* form, const char16_t* field, const char16_t* value,
                                      const char16_t* alias, const char16_t* statement);

#ifdef __cplusplus
}
#endif

#endif
