/*
 * Opens the module with dlopen and fills the function pointers through which the shell calls it;
 * they hold good until the destructor closes the handle.
 */
#include "module_library.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>

#include <stdexcept>
#include <string>

namespace zentio::shell {

namespace {

template <typename Function>
Function symbol(void* handle, const char* name) {
  void* address = ::dlsym(handle, name);
  if (!address) throw std::runtime_error(std::string("the module does not export ") + name);
  return reinterpret_cast<Function>(address);
}

}  // namespace

ModuleLibrary::~ModuleLibrary() {
  if (handle_) ::dlclose(handle_);
}

void ModuleLibrary::open(const QString& path) {
  QString file = path;
  if (file.isEmpty()) {
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/libCNmVorel.so");
    // A bare name without a slash makes dlopen search the library path.
    file = QFile::exists(beside) ? beside : QStringLiteral("libCNmVorel.so");
  }
  // RTLD_NOW resolves every function here, so an unresolved one fails the load, not a later call.
  handle_ = ::dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("cannot load the module: ") + ::dlerror());
  loadW = symbol<decltype(loadW)>(handle_, "ZQuLoadDllW");
  unload = symbol<decltype(unload)>(handle_, "ZQuUnLoadDll");
  cambiarTamanoW = symbol<decltype(cambiarTamanoW)>(handle_, "CambiarTamanoW");
}

}  // namespace zentio::shell
