#pragma once

// The application error handler of the master form: every error that reaches the application is shown by the
// suite's error library "ZQuError.dll" (export PGnMostrarError) with the screen title and a kind letter. It works
// before any master form exists; the master form installs it at start-up.

#include <QString>

#include <exception>
#include <memory>

class QWidget;

namespace zentio::framework {

// The letter the error library receives: "R" out of resources, "D" database errors, "C" conversion errors, "X"
// any other exception, "G" when there is none (null).
char16_t errorKind(const std::exception* error);
// The exception's class without namespaces ("EDatabaseError"), as the error library receives it.
QString exceptionClassName(const std::exception& error);

class AppException {
 public:
  static constexpr const char* kLibraryName = "ZQuError.dll";
  static constexpr const char* kShowExport = "PGnMostrarError";

  explicit AppException(QString libraryName = QString::fromLatin1(kLibraryName));

  // EAbort shows nothing; an out-of-memory error is raised again as std::bad_alloc. When the library cannot be
  // loaded the error is shown as an error box through the dialogs service, headed by "No se ha sido posible
  // cargar la librería de Errores: ZQuError.dll.". The cursor is the default one afterwards, also on failure.
  void operator()(const std::exception& error) const { show(&error); }
  // Null: a call without an exception object (kind "G").
  void show(const std::exception* error) const;

  // The form whose window the box belongs to; null: the application's main form.
  void setForm(QWidget* form);
  // Whether the library has been loaded (it is held from the first error on).
  bool libraryLoaded() const;

  // Makes a copy of this handler the application's exception handler; copies share the loaded library.
  void install() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace zentio::framework
