#pragma once

// The suite's libraries are loaded by their names on the suite's system ("ZQuError.dll"). Here such a name is the
// file "libZQuError.so", looked up first next to the module's own file and then on the library path.

#include "util/exceptions.h"

#include <QLibrary>
#include <QString>

#include <memory>
#include <utility>

namespace zentio::ui {

// A suite library or one of its exports that cannot be reached; the message names the library, the file looked
// for and the loader's reason.
class ESuiteLibraryError : public Exception {
 public:
  enum class Reason { LibraryMissing, SymbolMissing };
  ESuiteLibraryError(Reason reason, QString message) : Exception(std::move(message)), reason_(reason) {}
  Reason reason() const { return reason_; }

 private:
  Reason reason_;
};

class SuiteLibrary {
 public:
  // ForCall: released after each call(); Kept: held from the first use until release() or destruction.
  enum class Lifetime { ForCall, Kept };

  explicit SuiteLibrary(QString suiteName, Lifetime lifetime = Lifetime::Kept);
  ~SuiteLibrary();
  SuiteLibrary(const SuiteLibrary&) = delete;
  SuiteLibrary& operator=(const SuiteLibrary&) = delete;

  // "ZQuError.dll", "c:\Zentio\ZQuError.DLL" or "ZQuError" give "libZQuError.so".
  static QString fileNameFor(const QString& suiteName);
  // The folder of the binary this code is linked into (the module, or a test program).
  static QString moduleDirectory();

  const QString& suiteName() const { return suiteName_; }
  bool isLoaded() const { return library_ && library_->isLoaded(); }
  // The file that was loaded; empty while not loaded.
  QString loadedFile() const;

  // Throws ESuiteLibraryError when the library is found nowhere or does not load.
  void load();
  void release();
  // Loads when needed; throws ESuiteLibraryError when the export is missing.
  QFunctionPointer symbol(const char* name);

  // Calls an export with C linkage: `library.call<void(int)>("PGnAlgo", 1)`. A ForCall library is released
  // afterwards, also when the call throws.
  template <typename Signature, typename... Args>
  decltype(auto) call(const char* name, Args&&... args) {
    auto* function = reinterpret_cast<Signature*>(symbol(name));
    ReleaseAfterCall guard{*this};
    return function(std::forward<Args>(args)...);
  }

 private:
  struct ReleaseAfterCall {
    SuiteLibrary& library;
    ~ReleaseAfterCall() {
      if (library.lifetime_ == Lifetime::ForCall) library.release();
    }
  };

  QString suiteName_;
  Lifetime lifetime_;
  std::unique_ptr<QLibrary> library_;
};

}  // namespace zentio::ui
