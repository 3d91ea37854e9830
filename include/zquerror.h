/* The suite's error display library, libZQuError.so (the suite's "ZQuError.dll").
 *
 * The module's application error handler loads it by name on first use and calls PGnMostrarError for every error
 * that reaches it. On x86-64 Linux there is one C calling convention; the suite's stdcall becomes it.
 * Texts are zero-terminated UTF-16.
 */
#ifndef ZENTIO_ZQUERROR_H
#define ZENTIO_ZQUERROR_H

#ifdef __cplusplus
#include <cstdint>
#else
#include <stdint.h>
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Kind letters. */
#define ZQUERROR_KIND_RESOURCES u'R'  /* out of system resources */
#define ZQUERROR_KIND_DATABASE u'D'   /* a dataset, field or server error */
#define ZQUERROR_KIND_CONVERSION u'C' /* a text that is not the value asked for */
#define ZQUERROR_KIND_OTHER u'X'      /* any other exception */
#define ZQUERROR_KIND_NONE u'G'       /* no exception object */

/* The exception being shown. */
typedef struct ZQuErrorException {
  const char16_t* className; /* the exception's class, e.g. "EDatabaseError" */
  const char16_t* message;   /* the text the user sees */
} ZQuErrorException;

/* Shows an error to the user: the exception's message in a message box over `window` (a native window handle, 0
 * for none) with `title` as its caption and an icon chosen by `kind`. `exception` is null for kind G. `reserved`
 * is 0.
 *
 * When the environment variable ZENTIO_ZQUERROR_LOG names a file, the call is appended to it as one line instead
 * of showing a box (for tests and headless runs). */
__attribute__((visibility("default"))) void PGnMostrarError(uintptr_t window, const char16_t* title, char16_t kind,
                                                            const ZQuErrorException* exception, int32_t reserved);

typedef void (*PGnMostrarErrorFunction)(uintptr_t window, const char16_t* title, char16_t kind,
                                        const ZQuErrorException* exception, int32_t reserved);

#ifdef __cplusplus
}
#endif

#endif
