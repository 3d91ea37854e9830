/*
 * Wraps Qt's event delivery in a catch-all that reports the error.
 */
#include "ui/services/guarded_application.h"

#include "ui/services/application.h"

namespace zentio::ui {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    // Called inside the catch block, while the exception is still current.
    application().handleCurrentException();
    return false;
  }
}

}  // namespace zentio::ui
