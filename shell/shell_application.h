#pragma once

// The shell's application: an error that a window of the process lets out of an event handler is shown and the
// event loop goes on. The module shows its own errors itself; this is the last net under them.

#include <QApplication>

namespace zentio::shell {

class ShellApplication : public QApplication {
 public:
  ShellApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

 private:
  void report(const QString& message);
  bool reporting_ = false;
};

}  // namespace zentio::shell
