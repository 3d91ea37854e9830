#pragma once

// The bodies of the exported functions. The exports themselves are one-line C functions in the shared library;
// these never let an exception out: what fails goes to reportError() and the function gives its failure result.

#include "cnmvorel.h"

#include <cstdint>

namespace zentio::module {

ZQuWindowHandle loadDll(ZQuString protocol, ZQuString identity, ZQuString computer, ZQuString user, ZQuString password,
                        ZQuString permissions, ZQuString presetFilter, ZQuString versionDate) noexcept;
ZQuWindowHandle loadDllW(const ZQuWChar* protocol, const ZQuWChar* identity, const ZQuWChar* computer,
                         const ZQuWChar* user, const ZQuWChar* password, const ZQuWChar* permissions,
                         const ZQuWChar* presetFilter, const ZQuWChar* versionDate) noexcept;
void unloadDll() noexcept;

void cambiarTamanoEntry(std::int32_t alto, std::int32_t ancho) noexcept;
std::int32_t cambiarTamanoWEntry(const ZQuWChar* alto, const ZQuWChar* ancho) noexcept;
void cambiarAlturaEntry(std::int32_t alto) noexcept;

ZQuString serverGuidNet() noexcept;
ZQuString serverNameNet() noexcept;
ZQuString serverPublicT() noexcept;
const ZQuWChar* serverGuidNetW(const ZQuWChar** out) noexcept;
const ZQuWChar* serverNameNetW(const ZQuWChar** out) noexcept;
const ZQuWChar* serverPublicTW(const ZQuWChar** out) noexcept;

ZQuForm* formCreate(ZQuWindowHandle applicationWindow) noexcept;

}  // namespace zentio::module
