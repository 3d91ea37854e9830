// The exported C functions of libCNmVorel.so. They live in the shared library's own sources so that the linker
// keeps them; each hands over to the module's entry points, which let no exception out.

#include "automation_string.h"
#include "cnmvorel.h"
#include "entry_points.h"

using namespace zentio::module;

extern "C" {

// The caller owns the result and gives it back through ZQuFreeString(). Plain free() would not do,
// because the pointer lies past the start of the allocated block.
ZQuString ZQuAllocString(const ZQuWChar* chars, uint32_t length) {
  return allocAutomationString(chars, length);
}
void ZQuFreeString(ZQuString text) {
  freeAutomationString(text);
}

// The first argument is ignored. The strings must carry the length prefix; plain zero-terminated
// text belongs in ZQuLoadDllW().
ZQuWindowHandle ZQuLoadDll(int32_t, ZQuString protocol, ZQuString identity, ZQuString computer, ZQuString user,
                           ZQuString password, ZQuString permissions, ZQuString presetFilter, ZQuString versionDate) {
  return loadDll(protocol, identity, computer, user, password, permissions, presetFilter, versionDate);
}

ZQuWindowHandle ZQuLoadDllW(int32_t, const ZQuWChar* protocol, const ZQuWChar* identity, const ZQuWChar* computer,
                            const ZQuWChar* user, const ZQuWChar* password, const ZQuWChar* permissions,
                            const ZQuWChar* presetFilter, const ZQuWChar* versionDate) {
  return loadDllW(protocol, identity, computer, user, password, permissions, presetFilter, versionDate);
}

void ZQuUnLoadDll(void) {
  unloadDll();
}

void CambiarTamano(int32_t alto, int32_t ancho) {
  cambiarTamanoEntry(alto, ancho);
}
// Unlike CambiarTamano(), this one answers how it went: ZQU_OK, ZQU_CONVERT_ERROR when either text
// does not convert to a number, ZQU_ERROR for another reported failure.
int32_t CambiarTamanoW(const ZQuWChar* alto, const ZQuWChar* ancho) {
  return cambiarTamanoWEntry(alto, ancho);
}
void CambiarAltura(int32_t alto) {
  cambiarAlturaEntry(alto);
}

// Each call allocates a new string, which the caller releases with ZQuFreeString().
ZQuString getServerGuidNet(void) {
  return serverGuidNet();
}
ZQuString getServerNameNet(void) {
  return serverNameNet();
}
ZQuString getServerPublicT(void) {
  return serverPublicT();
}
// Gives the address of a module constant instead of a copy, so it must not go to ZQuFreeString().
// A null out is allowed; the return value carries the same address.
const ZQuWChar* getServerGuidNetW(const ZQuWChar** out) {
  return serverGuidNetW(out);
}
const ZQuWChar* getServerNameNetW(const ZQuWChar** out) {
  return serverNameNetW(out);
}
const ZQuWChar* getServerPublicTW(const ZQuWChar** out) {
  return serverPublicTW(out);
}

ZQuForm* PFormCreate(ZQuWindowHandle applicationWindow) {
  return formCreate(applicationWindow);
}

}  // extern "C"
