/*
 * Appends lines to a file and shifts it to numbered names once the next line would not fit.
 * write() decides on rotation from size_, a running count of the file's bytes, and falls back to
 * stderr while fd_ is -1. Nothing here locks, so calls to write() must not overlap.
 */
#include "ops/rotating_log.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zentio::server::ops {

RotatingLog::RotatingLog(QString path, std::int64_t maxBytes, int keep)
    : path_(std::move(path)), maxBytes_(std::max<std::int64_t>(maxBytes, 1024)), keep_(std::max(keep, 1)) {
  open();
}

RotatingLog::~RotatingLog() {
  if (fd_ >= 0) ::close(fd_);
}

void RotatingLog::open() {
  fd_ = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    throw std::runtime_error("cannot open the log file " + path_.toStdString() + ": " + std::strerror(errno));
  }
  struct stat st {};
  // An existing file is appended to, so its present size counts towards the limit.
  size_ = ::fstat(fd_, &st) == 0 ? st.st_size : 0;
}

void RotatingLog::rotate() {
  ::close(fd_);
  fd_ = -1;
  auto numbered = [this](int n) { return QFile::encodeName(path_ + u'.' + QString::number(n)); };
  ::unlink(numbered(keep_).constData());
  // Highest number first, or a rename would overwrite a file not yet shifted. With keep_ = 3: .3
  // is deleted, .2 becomes .3, .1 becomes .2, then the live file becomes .1.
  for (int n = keep_ - 1; n >= 1; --n) ::rename(numbered(n).constData(), numbered(n + 1).constData());
  ::rename(QFile::encodeName(path_).constData(), numbered(1).constData());
  open();
}

void RotatingLog::write(const QByteArray& line) {
  // A line longer than the whole limit still goes into an empty file; rotating for it would gain
  // nothing.
  if (size_ > 0 && size_ + line.size() > maxBytes_) {
    try {
      rotate();
    } catch (const std::exception&) {
      // A log that cannot be reopened must not stop the server: its lines go to stderr until it can.
    }
  }
  // Still -1 after a failed reopening, so each later line tries again.
  if (fd_ < 0) {
    try {
      open();
    } catch (const std::exception&) {
      (void)!::write(STDERR_FILENO, line.constData(), static_cast<size_t>(line.size()));
      return;
    }
  }
  const ssize_t written = ::write(fd_, line.constData(), static_cast<size_t>(line.size()));
  if (written > 0) size_ += written;
}

}  // namespace zentio::server::ops
