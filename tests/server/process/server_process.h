#pragma once

// A real zentio-appserver process for the tests that must kill the server or look at it from another process
// (file locks, an apply cut short): started on a free loopback port, its log kept, stopped with any signal.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace zentio::server::testing {

class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts the server with these options (--listen is added: a free port, or `port`) and waits until it listens.
  // False with *why set when it did not start; its log is in why.
  bool start(const QStringList& options, QString* why, int port = 0);
  int port() const { return port_; }
  // The environment of the processes started after this call (the test's own by default).
  void setEnvironment(const QProcessEnvironment& environment) { environment_ = environment; }
  QString target() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  qint64 pid() const;
  bool running() const;
  // SIGKILL, as a crash or a power cut would end it.
  void kill();
  // SIGTERM, and waits for the end.
  void stop();
  // Sends a signal with kill(2) and returns at once.
  void signal(int number);
  // Once ended: whether it exited by itself (not by a signal), and its exit code.
  bool exitedNormally() const;
  int exitCode() const;
  // Waits for the server to end by itself (a fault point it was told to stop at). False on a timeout.
  bool waitForExit(int milliseconds);
  QString log();

 private:
  std::unique_ptr<QProcess> process_;
  QString log_;
  int port_ = 0;
  QProcessEnvironment environment_ = QProcessEnvironment::systemEnvironment();
};

}  // namespace zentio::server::testing
