#pragma once

// libCNmVorel.so opened with dlopen, and the exports the shell calls.

#include "cnmvorel.h"

#include <QString>

namespace zentio::shell {

class ModuleLibrary {
 public:
  ModuleLibrary() = default;
  ~ModuleLibrary();
  ModuleLibrary(const ModuleLibrary&) = delete;
  ModuleLibrary& operator=(const ModuleLibrary&) = delete;

  // `path` empty: libCNmVorel.so next to the shell's binary, else on the library path. Throws std::runtime_error
  // with the loader's message when the library or one of its exports is missing.
  void open(const QString& path);

  decltype(&ZQuLoadDllW) loadW = nullptr;
  decltype(&ZQuUnLoadDll) unload = nullptr;
  decltype(&CambiarTamanoW) cambiarTamanoW = nullptr;

 private:
  void* handle_ = nullptr;
};

}  // namespace zentio::shell
