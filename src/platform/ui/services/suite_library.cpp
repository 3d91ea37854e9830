#include "ui/services/suite_library.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>

namespace zentio::ui {

namespace {

// Any object of this library: dladdr on its address names the binary the library is linked into.
const char moduleAnchor = 0;

}  // namespace

SuiteLibrary::SuiteLibrary(QString suiteName, Lifetime lifetime)
    : suiteName_(std::move(suiteName)), lifetime_(lifetime) {}

SuiteLibrary::~SuiteLibrary() {
  release();
}

QString SuiteLibrary::fileNameFor(const QString& suiteName) {
  const qsizetype folderEnd =
      std::max(suiteName.lastIndexOf(QLatin1Char('\\')), suiteName.lastIndexOf(QLatin1Char('/')));
  QString base = suiteName.mid(folderEnd + 1);
  if (base.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) base.chop(4);
  if (base.startsWith(QLatin1String("lib")) && base.endsWith(QLatin1String(".so"))) return base;
  return QStringLiteral("lib%1.so").arg(base);
}

QString SuiteLibrary::moduleDirectory() {
  Dl_info info{};
  if (dladdr(&moduleAnchor, &info) != 0 && info.dli_fname != nullptr && info.dli_fname[0] == '/') {
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalPath();
  }
  // The main program may be reported by the name it was started with; the kernel knows its real file.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString SuiteLibrary::loadedFile() const {
  return isLoaded() ? library_->fileName() : QString();
}

void SuiteLibrary::load() {
  if (isLoaded()) return;
  const QString fileName = fileNameFor(suiteName_);
  const QString besideModule = QDir(moduleDirectory()).filePath(fileName);
  // Next to the module first, so that the suite's own copy wins over one installed elsewhere.
  auto library = std::make_unique<QLibrary>(QFileInfo::exists(besideModule) ? besideModule : fileName);
  if (!library->load()) {
    throw ESuiteLibraryError(ESuiteLibraryError::Reason::LibraryMissing,
                             QStringLiteral("No se ha sido posible cargar la librería %1: no se encontró %2 junto a "
                                            "%3 ni en la ruta de librerías (%4)")
                                 .arg(suiteName_, fileName, moduleDirectory(), library->errorString()));
  }
  library_ = std::move(library);
}

void SuiteLibrary::release() {
  if (library_) {
    library_->unload();
    library_.reset();
  }
}

QFunctionPointer SuiteLibrary::symbol(const char* name) {
  load();
  if (QFunctionPointer function = library_->resolve(name)) return function;
  const QString file = library_->fileName();
  if (lifetime_ == Lifetime::ForCall) release();
  throw ESuiteLibraryError(
      ESuiteLibraryError::Reason::SymbolMissing,
      QStringLiteral("La librería %1 (%2) no exporta %3").arg(suiteName_, file, QString::fromLatin1(name)));
}

}  // namespace zentio::ui
