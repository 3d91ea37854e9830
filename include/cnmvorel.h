#ifndef CNMVOREL_H
#define CNMVOREL_H

/*
 * CNmVorel: the card-request module of the Zentio suite, loaded by the suite's shell.
 *
 * Calling convention: on x86-64 Linux there is one C calling convention (the System V ABI). The module's
 * "register" entry points (ZQuLoadDll, CambiarTamano, CambiarAltura, the automation-string getters,
 * PFormCreate) and its "stdcall" entry points (the W forms) are all plain C functions here.
 *
 * Texts are UTF-16. Two forms travel across this interface:
 *   - zero-terminated UTF-16 (ZQuWChar*), used by the W forms;
 *   - the automation string ZQuString: a 32-bit byte length, then the characters, then a zero character. The
 *     pointer points at the first character, so it reads as a zero-terminated text too; the length sits in the
 *     four bytes before it. A null ZQuString is the empty text. Create them with ZQuAllocString and free them
 *     with ZQuFreeString only.
 *
 * Threads: every function must be called on the thread that runs the host's Qt user interface (the module starts
 * no threads). When the host has no QApplication, the first load creates one for the calling thread.
 *
 * Calling order expected of the shell: one ZQuLoadDll or ZQuLoadDllW; any number of sizing calls; ZQuUnLoadDll
 * once at the end. The server query functions may be called at any time, also before loading.
 */

#include <stdint.h>

#ifdef __cplusplus
typedef char16_t ZQuWChar;
#else
#include <uchar.h>
typedef char16_t ZQuWChar;
#endif

/* A window of the module: QWidget::winId() of the form. A Qt host in the same process embeds it with
 * QWidget::find(). 0 means no window. */
typedef uintptr_t ZQuWindowHandle;

/* An automation string (see above). */
typedef ZQuWChar* ZQuString;

/* A form object of the module, opaque to the host. */
typedef struct ZQuForm ZQuForm;

/* Results of the functions that can fail. */
enum { ZQU_OK = 0, ZQU_CONVERT_ERROR = 1, ZQU_ERROR = 2 };

#if defined(CNMVOREL_BUILDING)
#define CNMVOREL_API __attribute__((visibility("default")))
#else
#define CNMVOREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A new automation string holding `length` characters copied from `chars` (which may be null when length is
 * 0). Returns null when the memory cannot be had or the byte length would not fit in 32 bits. */
CNMVOREL_API ZQuString ZQuAllocString(const ZQuWChar* chars, uint32_t length);
/* Frees a string made by ZQuAllocString or handed out by a getter below; null is allowed. */
CNMVOREL_API void ZQuFreeString(ZQuString text);

/* The number of characters of an automation string (its byte length halved); 0 for null. */
#ifdef __cplusplus
static inline uint32_t ZQuStringLength(const ZQuWChar* text) {
  return text ? reinterpret_cast<const uint32_t*>(static_cast<const void*>(text))[-1] / 2u : 0u;
}
#else
static inline uint32_t ZQuStringLength(const ZQuWChar* text) {
  return text ? ((const uint32_t*)(const void*)text)[-1] / 2u : 0u;
}
#endif

/* Loads the module with the user's session and returns the window of the card form (0 when the module could not
 * create it, or when it is already loaded: a second load without ZQuUnLoadDll is refused). `ignored` is not read.
 * The texts stay owned by the caller; the module copies them.
 *   protocol       "DCOM" connects straight to `computer`; any other text goes through the local server
 *   identity       connection identity, passed to the server unchanged
 *   computer       application server computer, host[:port]
 *   user           user code (empty: the module asks at login)
 *   password       password (empty: the module asks at login); kept only in memory, never logged
 *   permissions    company code digits, user type letter, nine S/N rights
 *   presetFilter   at most 32,767 characters; the module keeps its first piece that begins with AND
 *   versionDate    client version ";" client date */
CNMVOREL_API ZQuWindowHandle ZQuLoadDll(int32_t ignored, ZQuString protocol, ZQuString identity, ZQuString computer,
                                        ZQuString user, ZQuString password, ZQuString permissions,
                                        ZQuString presetFilter, ZQuString versionDate);
/* The same with zero-terminated texts; a null pointer is the empty text. */
CNMVOREL_API ZQuWindowHandle ZQuLoadDllW(int32_t ignored, const ZQuWChar* protocol, const ZQuWChar* identity,
                                         const ZQuWChar* computer, const ZQuWChar* user, const ZQuWChar* password,
                                         const ZQuWChar* permissions, const ZQuWChar* presetFilter,
                                         const ZQuWChar* versionDate);
/* Releases the lookup list form, closes and releases the card form, then releases the data module. */
CNMVOREL_API void ZQuUnLoadDll(void);

/* The card form's maximum height becomes alto - 18 and its maximum width ancho - 2 (never below 0). */
CNMVOREL_API void CambiarTamano(int32_t alto, int32_t ancho);
/* The same with the two sizes as texts holding integers. A text that is not an integer is the conversion error
 * ("'x' is not a valid integer value"): nothing changes, the error goes to the module's application error
 * handler (the place where the module shows its errors) and the result is ZQU_CONVERT_ERROR. */
CNMVOREL_API int32_t CambiarTamanoW(const ZQuWChar* alto, const ZQuWChar* ancho);
/* Only the maximum height: alto - 18. */
CNMVOREL_API void CambiarAltura(int32_t alto);

/* The local server's identities as new automation strings that the caller frees with ZQuFreeString. */
CNMVOREL_API ZQuString getServerGuidNet(void);
CNMVOREL_API ZQuString getServerNameNet(void);
CNMVOREL_API ZQuString getServerPublicT(void);
/* The same as zero-terminated texts owned by the module: the same address on every call, valid while the module
 * is loaded; never free them. `out`, when not null, receives the address too. */
CNMVOREL_API const ZQuWChar* getServerGuidNetW(const ZQuWChar** out);
CNMVOREL_API const ZQuWChar* getServerNameNetW(const ZQuWChar** out);
CNMVOREL_API const ZQuWChar* getServerPublicTW(const ZQuWChar** out);

/* Makes `applicationWindow` the owner of the module's windows and returns a new plain master form, owned by the
 * module. The card-request screen does not use it. Null when no form could be created. */
CNMVOREL_API ZQuForm* PFormCreate(ZQuWindowHandle applicationWindow);

#ifdef __cplusplus
}
#endif

#endif /* CNMVOREL_H */
