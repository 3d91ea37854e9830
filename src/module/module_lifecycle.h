#pragma once

// What the load and unload functions create and release, the card form's sizing, and the plain master form of
// PFormCreate. Everything runs on the host's user-interface thread.

#include "session_context.h"

#include <QWidget>

#include <exception>
#include <functional>

namespace zentio::module {

// Stores the session values and creates, in this order, the data module, the card form and the lookup list
// form; the card form becomes the application's main form. Returns the card form's window handle, or 0 when
// the module is already loaded (the values stay as they were) or there is no card form.
// Throws when the host runs a QCoreApplication without widgets.
WId load(const LoadValues& values);
// Releases the lookup list form, closes and releases the card form, then releases the data module. When the
// module made the QApplication itself (the host had none), that goes last, with the plain master forms.
void unload();
bool isLoaded();

// The second reference to the card form, the one the sizing functions use; null when not loaded.
QWidget* sizingForm();

// The card form's maximum height becomes alto - 18 and its maximum width ancho - 2. Sizes below 0 become 0, so
// a shell area smaller than the form's frame hides it instead of failing.
int maximumHeightFor(int alto);
int maximumWidthFor(int ancho);
void cambiarTamano(int alto, int ancho);
void cambiarAltura(int alto);

// Remembers the shell's application window as the owner of the module's windows and creates a new plain master
// form, owned by the module, kept in a reference nothing else reads. Null when no form can be created.
QWidget* createMasterForm(WId applicationWindow);
// The application window PFormCreate was given; 0 before.
WId applicationWindowHandle();

// Where errors that cannot cross the C interface go: by default the application error handler.
using ErrorReporter = std::function<void(const std::exception&)>;
void setErrorReporter(ErrorReporter reporter);
void reportError(const std::exception& error);

}  // namespace zentio::module
