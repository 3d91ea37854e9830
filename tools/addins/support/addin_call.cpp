/*
 * Sets up the surroundings of one add-in call and undoes them when the AddinCall object goes out
 * of scope. The constructor looks for a host on the application object, routes the dialogs service
 * to it if it offers one, and picks a parent window; the destructor puts the earlier service back.
 * The free functions turn the raw arguments of an export into usable values.
 */
#include "addin_call.h"

#include "data/appserverdispatch.h"
#include "db/client_dataset.h"
#include "db/variant.h"
#include "dialogs/dialogs.h"
#include "ui/services/qt_dialogs.h"
#include "util/exceptions.h"

#include <QApplication>
#include <QDialog>
#include <QVariant>
#include <QWidget>

namespace zentio::addins {

namespace {

// This library's dialogs, answered by the service the host has in force at each request.
class HostDialogs : public ui::Dialogs {
 public:
  // Keeps the function rather than the service it returns, so a service the host replaces during
  // the call is picked up at the next request.
  explicit HostDialogs(ui::Dialogs& (*host)()) : host_(host) {}
  ui::Button message(const ui::MessageRequest& request) override { return host_().message(request); }
  std::optional<QStringList> openFiles(const ui::FileRequest& request) override { return host_().openFiles(request); }
  std::optional<QString> saveFile(const ui::FileRequest& request) override { return host_().saveFile(request); }
  std::optional<QString> selectDirectory(const QString& caption, const QString& start) override {
    return host_().selectDirectory(caption, start);
  }
  std::optional<QColor> selectColor(const QColor& initial) override { return host_().selectColor(initial); }
  bool printerSetup(QPrinter& printer) override { return host_().printerSetup(printer); }
  std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) override {
    return host_().inputBox(caption, prompt, value);
  }
  int showModal(QDialog& dialog) override { return host_().showModal(dialog); }
  bool pageSetup(QPrinter& printer) override { return host_().pageSetup(printer); }

 private:
  ui::Dialogs& (*host_)();
};

}  // namespace

AddinCall::AddinCall(std::uintptr_t window) {
  if (qApp) {
    // The host's address travels as an integer property. When the property is not set the value is
    // 0, which leaves host_ null.
    const auto address = qApp->property(framework::kAddinHostProperty).value<quintptr>();
    host_ = reinterpret_cast<const framework::AddinHost*>(address);  // NOLINT(performance-no-int-to-ptr)
  }
  if (host_ && host_->dialogs) {
    // setDialogs() hands back the service it replaces, so nested calls unwind in order: the inner
    // one restores the outer one's service. routed_ is kept apart from previous_ because previous_
    // may be null even though a service was installed.
    previous_ = ui::setDialogs(std::make_unique<HostDialogs>(host_->dialogs));
    routed_ = true;
  } else {
    ui::setDefaultDialogs([] { return std::make_unique<ui::QtDialogs>(); });
  }
  // QWidget::find() gives null for a window that is not a Qt widget of this process; the active
  // window is used then, as it is when window is 0.
  if (window != 0) parent_ = QWidget::find(static_cast<WId>(window));
  if (!parent_ && qApp) parent_ = QApplication::activeWindow();
}

AddinCall::~AddinCall() {
  if (routed_) ui::setDialogs(std::move(previous_));
}

QString textArgument(const char16_t* text, int length) {
  // The length is checked as well because fromUtf16() takes a negative one to mean text that ends
  // in a null character.
  if (!text || length <= 0) return {};
  return QString::fromUtf16(text, length);
}

db::Provider& providerOf(data::AppServerDispatch* server) {
  // The cast of a null pointer is null too, so a missing connection and one that is no Provider
  // end in the same exception.
  auto* provider = dynamic_cast<db::Provider*>(server);
  if (!provider)
    throw Exception(QStringLiteral("La librería no recibió una conexión con el servidor de aplicaciones."));
  return *provider;
}

db::Variant serverTime(data::AppServerDispatch& server) {
  std::vector<db::Variant> none;
  return server.call(QStringLiteral("BuscarFechaServidor"), none);
}

}  // namespace zentio::addins
