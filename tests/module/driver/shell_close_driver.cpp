// Preloaded into the real zentio-shell by the shell tests: it works the card-request screen from inside the
// shell's own event loop, as a user would through the widgets, and writes what it saw to ZENTIO_DRIVER_LOG.
//
// The walk: the requests are listed through the query button; on a request the card number is typed over with one
// another request already has and the record is saved; the server refuses it and the reconcile dialog comes; it is
// cancelled; the navigator's cancel drops the edit; the shell window is closed. Each step waits for the screen of the
// one before, polling, so nothing races a nested event loop.

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>

namespace {

void log(const QString& line) {
  QFile file(qEnvironmentVariable("ZENTIO_DRIVER_LOG"));
  if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) file.write((line + u'\n').toUtf8());
}

template <typename T>
T* find(const char* name) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* found = top->findChild<T*>(QString::fromLatin1(name))) return found;
  }
  return nullptr;
}

// Pressed after the poll returns: a press that opens a modal dialog must not hold the poll inside it.
void pressLater(QAbstractButton* button) {
  QTimer::singleShot(0, button, [button] { button->click(); });
}

void type(QWidget& target, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(&target, &release);
  }
}

class Driver {
 public:
  void poll() {
    if (++polls_ > 600) {
      auto* number = find<QLineEdit>("DBEdit1");
      log(QStringLiteral("timeout at step %1 (card number %2)")
              .arg(step_)
              .arg(number ? QStringLiteral("\"") + number->text() + u'"' : QStringLiteral("not found")));
      std::_Exit(3);
    }
    switch (step_) {
      case -3: return query();
      case -2: return acceptCriteria();
      case -1: return answerAllRecords();
      case 0: return typeTakenNumber();
      case 1: return cancelReconcile();
      case 2: return cancelEdit();
      case 3: return closeShell();
      case 4: return answerQuestion();
      default: return;
    }
  }

 private:
  // The screen opens empty: the query button, its criteria dialog accepted as it comes, all records.
  void query() {
    auto* button = find<QAbstractButton>("DBQbe1");
    if (!button || !button->isEnabled() || !find<QLineEdit>("DBEdit1")) return;
    pressLater(button);
    step_ = -2;
  }
  void acceptCriteria() {
    QWidget* modal = QApplication::activeModalWidget();
    auto* accept = modal ? modal->findChild<QAbstractButton*>(QStringLiteral("BtnAceptar")) : nullptr;
    if (!accept) return;
    pressLater(accept);
    step_ = -1;
  }
  void answerAllRecords() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    auto* yes = box ? box->findChild<QAbstractButton*>(QStringLiteral("Yes")) : nullptr;
    if (!yes) return;
    pressLater(yes);
    step_ = 0;
  }
  // On to a request whose number is not the one to type.
  void typeTakenNumber() {
    if (QApplication::activeModalWidget()) return;
    auto* number = find<QLineEdit>("DBEdit1");
    auto* post = find<QAbstractButton>("nbPost");
    auto* next = find<QAbstractButton>("nbNext");
    const QString taken = qEnvironmentVariable("ZENTIO_DRIVER_TAKEN_NUMBER");
    if (!number || number->text().isEmpty() || !post || !next) return;
    if (number->text() == taken) {
      next->click();
      return;
    }
    log(QStringLiteral("stored number: ") + number->text());
    number->setFocus();
    number->selectAll();
    type(*number, taken);
    log(QStringLiteral("typed number: ") + number->text());
    pressLater(post);
    step_ = 1;
  }
  void cancelReconcile() {
    QWidget* modal = QApplication::activeModalWidget();
    auto* cancel = modal ? modal->findChild<QAbstractButton*>(QStringLiteral("CancelBtn")) : nullptr;
    if (!cancel) return;
    log(QStringLiteral("reconcile dialog"));
    pressLater(cancel);
    step_ = 2;
  }
  void cancelEdit() {
    if (QApplication::activeModalWidget()) return;
    auto* cancel = find<QAbstractButton>("nbCancel");
    if (!cancel || !cancel->isEnabled()) return;
    log(QStringLiteral("after the refusal: ") + find<QLineEdit>("DBEdit1")->text());
    cancel->click();
    log(QStringLiteral("after cancel: ") + find<QLineEdit>("DBEdit1")->text());
    step_ = 3;
  }
  void closeShell() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<QMainWindow*>(top)) {
        log(QStringLiteral("closing"));
        QTimer::singleShot(0, window, [window] { window->close(); });
        step_ = 4;
        return;
      }
    }
  }
  // A question on closing is answered No; none is fine too.
  void answerQuestion() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    log(QStringLiteral("asked: ") + box->text());
    if (auto* no = box->findChild<QAbstractButton*>(QStringLiteral("No"))) pressLater(no);
    step_ = 5;
  }

  int step_ = -3;
  int polls_ = 0;
};

void startDriver() {
  auto* timer = new QTimer(QCoreApplication::instance());
  auto* driver = new Driver;
  QObject::connect(timer, &QTimer::timeout, timer, [driver] { driver->poll(); });
  QObject::connect(timer, &QObject::destroyed, [driver] { delete driver; });
  timer->start(100);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)
