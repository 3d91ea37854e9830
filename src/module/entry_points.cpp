/*
 * Turns the C arguments into Qt values, calls the module's lifecycle functions and turns
 * exceptions into result values. Calls that can throw mostly run through guarded(), which reports
 * the error and gives a neutral result; the resize that takes texts has handlers of its own
 * because it tells two kinds of failure apart. The server getters come in two ownership styles:
 * newly allocated strings, and pointers to the module's constants.
 */
#include "entry_points.h"

#include "automation_string.h"
#include "module_lifecycle.h"
#include "session_context.h"
#include "util/delphi_format.h"
#include "util/exceptions.h"

#include <stdexcept>
#include <string>

namespace zentio::module {

namespace {

// Runs `body`; an exception is reported and the call gives `failed`.
template <typename Result, typename Body>
Result guarded(Result failed, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::exception& error) {
    // Reporting can throw as well, and an exception leaving a noexcept function ends the process.
    // A second failure is therefore dropped, and the caller still gets the failure result.
    try {
      reportError(error);
    } catch (...) {
    }
  } catch (...) {
    try {
      reportError(std::runtime_error("CNmVorel: unknown error"));
    } catch (...) {
    }
  }
  return failed;
}

ZQuWindowHandle loadValues(const LoadValues& values) {
  return static_cast<ZQuWindowHandle>(load(values));
}

ZQuString newText(const char16_t* text) noexcept {
  // The length is counted up to the first zero character, then the text is copied into a new block
  // that the receiver has to release; null when the allocation fails.
  return allocAutomationString(text, static_cast<std::uint32_t>(std::char_traits<char16_t>::length(text)));
}

// The W getters hand out the module's own constants; `out` receives the same address.
const ZQuWChar* constantText(const ZQuWChar* text, const ZQuWChar** out) {
  if (out) *out = text;
  return text;
}

}  // namespace

ZQuWindowHandle loadDll(ZQuString protocol, ZQuString identity, ZQuString computer, ZQuString user, ZQuString password,
                        ZQuString permissions, ZQuString presetFilter, ZQuString versionDate) noexcept {
  return guarded<ZQuWindowHandle>(0, [&] {
    // The values are filled by position and all eight are QStrings, so two swapped arguments would
    // compile unnoticed.
    return loadValues({fromAutomationString(protocol), fromAutomationString(identity), fromAutomationString(computer),
                       fromAutomationString(user), fromAutomationString(password), fromAutomationString(permissions),
                       fromAutomationString(presetFilter), fromAutomationString(versionDate)});
  });
}

ZQuWindowHandle loadDllW(const ZQuWChar* protocol, const ZQuWChar* identity, const ZQuWChar* computer,
                         const ZQuWChar* user, const ZQuWChar* password, const ZQuWChar* permissions,
                         const ZQuWChar* presetFilter, const ZQuWChar* versionDate) noexcept {
  return guarded<ZQuWindowHandle>(0, [&] {
    return loadValues({fromZeroTerminated(protocol), fromZeroTerminated(identity), fromZeroTerminated(computer),
                       fromZeroTerminated(user), fromZeroTerminated(password), fromZeroTerminated(permissions),
                       fromZeroTerminated(presetFilter), fromZeroTerminated(versionDate)});
  });
}

void unloadDll() noexcept {
  // guarded() has to return something, so calls without a result give a dummy 0.
  guarded(0, [] {
    unload();
    return 0;
  });
}

void cambiarTamanoEntry(std::int32_t alto, std::int32_t ancho) noexcept {
  guarded(0, [&] {
    cambiarTamano(alto, ancho);
    return 0;
  });
}

std::int32_t cambiarTamanoWEntry(const ZQuWChar* alto, const ZQuWChar* ancho) noexcept {
  // The conversion error is caught ahead of std::exception, which would take it too and lose the
  // separate ZQU_CONVERT_ERROR answer. The reports inside the handlers run in guarded() so that a
  // failing report cannot replace the code returned.
  try {
    // Both texts are read before anything changes.
    const int height = util::strToInt(fromZeroTerminated(alto));
    const int width = util::strToInt(fromZeroTerminated(ancho));
    cambiarTamano(height, width);
    return ZQU_OK;
  } catch (const EConvertError& error) {
    guarded(0, [&] {
      reportError(error);
      return 0;
    });
    return ZQU_CONVERT_ERROR;
  } catch (const std::exception& error) {
    guarded(0, [&] {
      reportError(error);
      return 0;
    });
    return ZQU_ERROR;
  }
}

void cambiarAlturaEntry(std::int32_t alto) noexcept {
  guarded(0, [&] {
    cambiarAltura(alto);
    return 0;
  });
}

ZQuString serverGuidNet() noexcept {
  return newText(kLocalServerClassId);
}
ZQuString serverNameNet() noexcept {
  return newText(kLocalServerProgId);
}
ZQuString serverPublicT() noexcept {
  return newText(kLocalServerPublicKeyToken);
}

const ZQuWChar* serverGuidNetW(const ZQuWChar** out) noexcept {
  return constantText(kLocalServerClassId, out);
}
const ZQuWChar* serverNameNetW(const ZQuWChar** out) noexcept {
  return constantText(kLocalServerProgId, out);
}
const ZQuWChar* serverPublicTW(const ZQuWChar** out) noexcept {
  return constantText(kLocalServerPublicKeyToken, out);
}

ZQuForm* formCreate(ZQuWindowHandle applicationWindow) noexcept {
  // The handle is the QWidget's own address under another type, and the module goes on owning the
  // form. Null covers both a form that could not be created and an exception.
  return guarded<ZQuForm*>(
      nullptr, [&] { return reinterpret_cast<ZQuForm*>(createMasterForm(static_cast<WId>(applicationWindow))); });
}

}  // namespace zentio::module
