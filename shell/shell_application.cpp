#include "shell_application.h"

#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace zentio::shell {

ShellApplication::ShellApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool ShellApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    report(QString::fromUtf8(error.what()));
  } catch (...) {
    report(QStringLiteral("error desconocido"));
  }
  return false;
}

void ShellApplication::report(const QString& message) {
  std::fprintf(stderr, "zentio-shell: %s\n", qPrintable(message));
  // One box at a time: a handler that fails on every event while the box is open only reaches the log.
  if (reporting_ || platformName() == QLatin1String("offscreen")) return;
  reporting_ = true;
  try {
    QMessageBox::critical(activeWindow(), QStringLiteral("Zentio"), message);
  } catch (...) {
  }
  reporting_ = false;
}

}  // namespace zentio::shell
