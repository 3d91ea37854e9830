/*
 * Turns an exception that reached the application into a call of the error library's box function.
 * show is the single path: it sorts out the exceptions that get no box, resolves the export, and
 * falls back to the dialogs service when that fails. The library and the owning form live in a
 * State shared by all copies of a handler, so a form set on one copy also counts for the copy that
 * install hands to the application.
 */
#include "framework/app_exception.h"

#include "db/db_errors.h"
#include "dialogs/dialogs.h"
#include "ui/services/application.h"
#include "ui/services/suite_library.h"
#include "ui/services/ui_errors.h"
#include "util/exceptions.h"
#include "zquerror.h"

#include <QPointer>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <new>
#include <system_error>
#include <typeinfo>

namespace zentio::framework {

namespace {

// Resource exhaustion reported by the operating system counts as out of resources, like the windowing system's.
bool isResourceError(const std::exception& error) {
  if (dynamic_cast<const ui::EOutOfResources*>(&error) != nullptr) return true;
  const auto* system = dynamic_cast<const std::system_error*>(&error);
  if (system == nullptr) return false;
  // The portable condition is compared, not the platform's own code: EMFILE from a failed open,
  // for instance, maps to too_many_files_open.
  const std::error_condition condition = system->code().default_error_condition();
  return condition == std::errc::too_many_files_open || condition == std::errc::too_many_files_open_in_system ||
         condition == std::errc::resource_unavailable_try_again || condition == std::errc::not_enough_memory;
}

QString loadFailureText(const QString& libraryName) {
  return QStringLiteral("No se ha sido posible cargar la librería de Errores: %1.").arg(libraryName);
}

// The cursor goes back to the default one when the handler ends, whatever happened in it.
struct CursorReset {
  ~CursorReset() { ui::application().resetCursor(); }
};

}  // namespace

// The first matching test decides, so a resource error is reported as such even if its class would
// also pass a later test.
char16_t errorKind(const std::exception* error) {
  if (error == nullptr) return ZQUERROR_KIND_NONE;
  if (isResourceError(*error)) return ZQUERROR_KIND_RESOURCES;
  if (dynamic_cast<const db::EDatabaseError*>(error) != nullptr) return ZQUERROR_KIND_DATABASE;
  if (dynamic_cast<const EConvertError*>(error) != nullptr) return ZQUERROR_KIND_CONVERSION;
  return ZQUERROR_KIND_OTHER;
}

// typeid on the reference gives the class actually thrown. "zentio::db::EDatabaseError" has its
// last "::" at 10, so the name starts at 12. If demangling fails, the mangled name is used.
QString exceptionClassName(const std::exception& error) {
  const char* mangled = typeid(error).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  QString name = QString::fromLatin1(status == 0 && demangled != nullptr ? demangled : mangled);
  // __cxa_demangle allocates its result with malloc, so it is freed here, after the copy into
  // name; free accepts null.
  std::free(demangled);
  const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
  return scope >= 0 ? name.mid(scope + 2) : name;
}

struct AppException::State {
  // Members are initialised in declaration order: libraryName must stay declared before library,
  // or it would copy a name already moved from.
  explicit State(QString name) : libraryName(name), library(std::move(name), ui::SuiteLibrary::Lifetime::Kept) {}
  QString libraryName;
  ui::SuiteLibrary library;
  // Becomes null by itself when the form is destroyed; show then uses the main form.
  QPointer<QWidget> form;
};

AppException::AppException(QString libraryName) : state_(std::make_shared<State>(std::move(libraryName))) {}

void AppException::setForm(QWidget* form) {
  state_->form = form;
}

bool AppException::libraryLoaded() const {
  return state_->library.isLoaded();
}

void AppException::install() const {
  ui::application().OnException = *this;
}

void AppException::show(const std::exception* error) const {
  CursorReset cursorReset;
  if (error != nullptr) {
    // Thrown as a new object because a plain rethrow needs an exception being handled, which a
    // pointer argument does not guarantee.
    if (dynamic_cast<const std::bad_alloc*>(error) != nullptr) throw std::bad_alloc();
    if (dynamic_cast<const EAbort*>(error) != nullptr) return;
  }
  const QString message = error != nullptr ? ui::exceptionMessage(*error) : QString();
  const QString title = ui::application().title();
  PGnMostrarErrorFunction showError = nullptr;
  try {
    showError = reinterpret_cast<PGnMostrarErrorFunction>(state_->library.symbol(kShowExport));
  } catch (const ui::ESuiteLibraryError& failure) {
    // The error must still reach the user: the library's own failure first, then the error it was to show.
    QString text = loadFailureText(state_->libraryName);
    // Other reasons show the heading alone, without the failure's own text.
    if (failure.reason() == ui::ESuiteLibraryError::Reason::SymbolMissing)
      text += QLatin1Char('\n') + failure.message();
    if (!message.isEmpty()) text += QStringLiteral("\n\n") + message;
    ui::dialogs().error(text, title);
    return;
  }
  QWidget* form = state_->form ? state_->form.data() : ui::application().mainForm();
  // effectiveWinId does not create a native window the form would not otherwise have.
  const auto window = form != nullptr ? static_cast<uintptr_t>(form->effectiveWinId()) : uintptr_t{0};
  const QString className = error != nullptr ? exceptionClassName(*error) : QString();
  // The structure holds bare pointers into className and message, so both strings must stay alive
  // and unchanged until showError returns.
  const ZQuErrorException exception{reinterpret_cast<const char16_t*>(className.utf16()),
                                    reinterpret_cast<const char16_t*>(message.utf16())};
  showError(window, reinterpret_cast<const char16_t*>(title.utf16()), errorKind(error),
            error != nullptr ? &exception : nullptr, 0);
}

}  // namespace zentio::framework
