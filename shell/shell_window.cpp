#include "shell_window.h"

#include <QCloseEvent>
#include <QKeySequence>
#include <QPainter>
#include <QShortcut>

#include <stdexcept>

namespace zentio::shell {

namespace {

// Zero-terminated UTF-16 for the module; QString keeps a terminating zero after its characters.
const ZQuWChar* text(const QString& value) {
  return reinterpret_cast<const ZQuWChar*>(value.utf16());
}

// Paints its own colour instead of setting a palette: a palette would pass to the module's window too.
class ModuleArea : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor::fromRgb(kEmptyAreaColour)); }
};

}  // namespace

ShellWindow::ShellWindow(ModuleLibrary& module) : module_(module) {
  setWindowTitle(QStringLiteral("Zentio"));
  area_ = new ModuleArea(this);
  area_->setObjectName(QStringLiteral("moduleArea"));
  area_->installEventFilter(this);
  setCentralWidget(area_);
  // Ctrl+Q leaves the screen as closing the window does: the module is asked first and unloaded.
  auto* quit = new QShortcut(QKeySequence::Quit, this);
  quit->setObjectName(QStringLiteral("quitShortcut"));
  connect(quit, &QShortcut::activated, this, &QWidget::close);
}

ShellWindow::~ShellWindow() {
  unloadModule();
}

void ShellWindow::loadModule(const SessionValues& v) {
  const ZQuWindowHandle handle =
      module_.loadW(0, text(v.protocol), text(v.identity), text(v.computer), text(v.user), text(v.password),
                    text(v.permissions), text(v.presetFilter), text(v.versionDate));
  loaded_ = true;
  QWidget* window = handle ? QWidget::find(static_cast<WId>(handle)) : nullptr;
  if (!window) throw std::runtime_error("the module gave no window");
  // The module's form becomes a plain child of the area (handing out its handle made it native, and a native
  // window cannot change parent on every platform) and paints its own background.
  window->setAttribute(Qt::WA_NativeWindow, false);
  window->setParent(area_, Qt::Widget);
  window->setAutoFillBackground(true);
  // Hidden on purpose until open(): a child that has a native window and was never hidden by hand would be shown
  // with the area.
  window->hide();
  moduleWindow_ = window;
  setWindowTitle(window->windowTitle().isEmpty() ? QStringLiteral("Zentio")
                                                 : QStringLiteral("Zentio - ") + window->windowTitle());
  forwardSize();
}

void ShellWindow::open() {
  show();
  // The module's form is shown on its own, once the shell window is: its start-up runs on that show and may wait
  // in a dialog (a refused login), whose event loop must not run inside the shell window's own show, which walks
  // its children by plain pointers while objects that loop deletes may be among them.
  if (moduleWindow_) moduleWindow_->show();
}

void ShellWindow::unloadModule() {
  if (!loaded_) return;
  loaded_ = false;
  module_.unload();
}

void ShellWindow::forwardSize() {
  if (!loaded_) return;
  const QString height = QString::number(area_->height());
  const QString width = QString::number(area_->width());
  module_.cambiarTamanoW(text(height), text(width));
  // The form fills the area from its top left corner up to the maximum size the module has just set.
  if (moduleWindow_)
    moduleWindow_->setGeometry(QRect(QPoint(0, 0), area_->size().boundedTo(moduleWindow_->maximumSize())));
}

bool ShellWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_ && event->type() == QEvent::Resize) forwardSize();
  return QMainWindow::eventFilter(watched, event);
}

void ShellWindow::closeEvent(QCloseEvent* event) {
  // The module's window is asked first: it may keep the shell open (a record being typed that the user wants to
  // go on with).
  if (loaded_ && moduleWindow_ && !moduleWindow_->close()) {
    event->ignore();
    return;
  }
  unloadModule();
  event->accept();
}

}  // namespace zentio::shell
