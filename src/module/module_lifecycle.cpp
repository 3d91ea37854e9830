#include "module_lifecycle.h"

#include "form_factories.h"

#include "language/attachment_contracts.h"
#include "ui/services/application.h"
#include "ui/services/guarded_application.h"
#include "ui/services/regional_settings.h"

#include <QApplication>
#include <QPointer>
#include <QtDebug>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zentio::module {

namespace {

// The module's objects. QPointer: a host that destroys a window it embedded leaves no dangling reference.
struct ModuleState {
  QPointer<QObject> dataModule;
  QPointer<QWidget> cardForm;
  QPointer<QWidget> lookupList;
  QPointer<QWidget> sizingForm;
  QPointer<QWidget> masterForm;
  std::vector<QPointer<QWidget>> masterForms;  // every form PFormCreate made: the module owns them all
  WId applicationWindow = 0;
  bool loaded = false;
  ErrorReporter reporter;
  // Created only when the host has no application object of its own.
  std::unique_ptr<QApplication> ownApplication;

  // The library is being freed. What the module still owns goes with it while the host's application lives;
  // an application of the module's own that is still there at process exit is left to the exit, because Qt's
  // own globals may already be gone by then.
  ~ModuleState() {
    if (ownApplication) {
      (void)ownApplication.release();
      return;
    }
    if (QCoreApplication::instance()) {
      delete lookupList.data();
      delete cardForm.data();
      for (const QPointer<QWidget>& form : masterForms) delete form.data();
      delete dataModule.data();
    }
  }
};

ModuleState& state() {
  static ModuleState moduleState;
  return moduleState;
}

void ensureApplication() {
  if (QCoreApplication::instance()) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
      throw std::runtime_error("CNmVorel needs a QApplication: the host runs an application without widgets");
    }
    return;
  }
  // QApplication keeps references to these for its whole life.
  static int argc = 1;
  static char name[] = "CNmVorel";
  static char* argv[] = {name, nullptr};
  state().ownApplication = std::make_unique<ui::GuardedApplication>(argc, argv);
}

// The session speaks the suite's language and writes numbers and dates in its formats, Qt's own dialogs included.
void applySuiteLocale() {
  if (!ui::applyRegionalSettings()) qWarning("CNmVorel: Qt's translations for the suite's language are not installed");
}

void becomeMainForm(QWidget* form) {
  ui::application().setMainForm(form);
}

int clampedSize(std::int64_t size) {
  return static_cast<int>(std::clamp<std::int64_t>(size, 0, QWIDGETSIZE_MAX));
}

}  // namespace

WId load(const LoadValues& values) {
  ModuleState& s = state();
  if (s.loaded) {
    qWarning("CNmVorel: a second load without an unload is refused");
    return 0;
  }
  ensureApplication();
  applySuiteLocale();
  storeLoadValues(values);
  // The attachment service's contracts are known to the SOAP runtime from the load on, as the suite's are.
  language::registerAttachmentContracts();
  s.loaded = true;
  if (const auto& factory = dataModuleFactory()) {
    s.dataModule = factory();
    if (s.dataModule && !s.dataModule->parent()) s.dataModule->setParent(QCoreApplication::instance());
  }
  if (const auto& factory = cardFormFactory()) s.cardForm = factory(s.dataModule.data());
  if (s.cardForm) {
    s.cardForm->setWindowFlag(Qt::FramelessWindowHint);
    becomeMainForm(s.cardForm);
  }
  if (const auto& factory = lookupListFactory()) s.lookupList = factory();
  s.sizingForm = s.cardForm;
  return s.cardForm ? s.cardForm->winId() : 0;
}

void unload() {
  ModuleState& s = state();
  delete s.lookupList.data();
  if (s.cardForm) {
    // The close runs the form's closing handler before the form goes.
    s.cardForm->close();
    becomeMainForm(nullptr);
    delete s.cardForm.data();
  }
  delete s.dataModule.data();
  s.sizingForm = nullptr;
  s.loaded = false;
  // An application the module made for a host without one lasts only while the module is in use: destroyed
  // here, while every library it relies on is still whole. Its windows, the plain master forms too, go first.
  if (s.ownApplication) {
    for (const QPointer<QWidget>& form : s.masterForms) delete form.data();
    s.masterForms.clear();
    s.ownApplication.reset();
  }
}

bool isLoaded() {
  return state().loaded;
}

QWidget* sizingForm() {
  return state().sizingForm;
}

int maximumHeightFor(int alto) {
  return clampedSize(std::int64_t{alto} - 18);
}
int maximumWidthFor(int ancho) {
  return clampedSize(std::int64_t{ancho} - 2);
}

void cambiarTamano(int alto, int ancho) {
  if (QWidget* form = sizingForm()) {
    form->setMaximumHeight(maximumHeightFor(alto));
    form->setMaximumWidth(maximumWidthFor(ancho));
  }
}

void cambiarAltura(int alto) {
  if (QWidget* form = sizingForm()) form->setMaximumHeight(maximumHeightFor(alto));
}

QWidget* createMasterForm(WId applicationWindow) {
  ensureApplication();
  applySuiteLocale();
  ModuleState& s = state();
  s.applicationWindow = applicationWindow;
  const auto& factory = masterFormFactory();
  if (!factory) return nullptr;
  QWidget* form = factory();
  if (!form) return nullptr;
  // A window of its own that belongs to the shell's application window when that is a window of this process.
  if (QWidget* owner = QWidget::find(applicationWindow)) form->setParent(owner, form->windowFlags() | Qt::Window);
  s.masterForm = form;
  s.masterForms.emplace_back(form);
  return form;
}

WId applicationWindowHandle() {
  return state().applicationWindow;
}

void setErrorReporter(ErrorReporter reporter) {
  state().reporter = std::move(reporter);
}

void reportError(const std::exception& error) {
  if (state().reporter) {
    state().reporter(error);
    return;
  }
  ui::application().handleException(error);
}

}  // namespace zentio::module
