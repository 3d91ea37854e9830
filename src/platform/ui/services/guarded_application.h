#pragma once

// The widget application of a program of ours: every event passes its notify, so an error that an event handler
// lets out reaches the application object's exception handler there and the event loop goes on.

#include <QApplication>

namespace zentio::ui {

class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace zentio::ui
