/*
 * Runs the server executable as a child QProcess and follows it through its standard error. A
 * start reads that stream until the listening line gives the port; what is read gathers in log_,
 * which log() tops up later. Signals and waits do nothing unless the process is running.
 */
#include "server_process.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <csignal>

namespace zentio::server::testing {

ServerProcess::~ServerProcess() {
  if (running()) kill();
}

bool ServerProcess::start(const QStringList& options, QString* why, int port) {
  process_ = std::make_unique<QProcess>();
  log_.clear();
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  process_->setProcessEnvironment(environment_);
  process_->start(QStringLiteral(ZENTIO_APPSERVER_PATH),
                  options + QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)});
  if (!process_->waitForStarted(10000)) {
    *why = QStringLiteral("zentio-appserver did not start: ") + process_->errorString();
    return false;
  }
  static const QRegularExpression listening(QStringLiteral("event=listening .*port=(\\d+)"));
  const QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired()) {
    process_->waitForReadyRead(100);
    log_ += QString::fromUtf8(process_->readAllStandardError());
    const QRegularExpressionMatch match = listening.match(log_);
    if (match.hasMatch()) {
      // Port 0 lets the system choose, so the number comes from the log: "port=40123" sets port_
      // to 40123.
      port_ = match.captured(1).toInt();
      return true;
    }
    // Asked after the read, so an early death ends the wait with its output kept.
    if (process_->state() == QProcess::NotRunning) break;
  }
  *why = QStringLiteral("zentio-appserver is not listening; its log:\n") + log();
  return false;
}

qint64 ServerProcess::pid() const {
  return process_ ? process_->processId() : 0;
}

bool ServerProcess::running() const {
  return process_ && process_->state() != QProcess::NotRunning;
}

void ServerProcess::kill() {
  if (!running()) return;
  ::kill(static_cast<pid_t>(process_->processId()), SIGKILL);
  // QProcess notices the end only in a wait or an event loop; without this, running() would stay
  // true.
  process_->waitForFinished(10000);
}

void ServerProcess::stop() {
  if (!running()) return;
  process_->terminate();
  // Ten seconds for SIGTERM to work, then SIGKILL.
  if (!process_->waitForFinished(10000)) kill();
}

void ServerProcess::signal(int number) {
  if (running()) ::kill(static_cast<pid_t>(process_->processId()), number);
}

bool ServerProcess::exitedNormally() const {
  return process_ && !running() && process_->exitStatus() == QProcess::NormalExit;
}

int ServerProcess::exitCode() const {
  return process_ ? process_->exitCode() : -1;
}

bool ServerProcess::waitForExit(int milliseconds) {
  // waitForFinished() returns false for a process already ended, so running() is asked first.
  return !running() || process_->waitForFinished(milliseconds);
}

QString ServerProcess::log() {
  if (process_) log_ += QString::fromUtf8(process_->readAllStandardError());
  return log_;
}

}  // namespace zentio::server::testing
