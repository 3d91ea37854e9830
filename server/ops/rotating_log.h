#pragma once

// The server's log in a file of its own that rotates by size: when a line would take the file past its limit,
// FILE becomes FILE.1 (FILE.1 becomes FILE.2, and so on) and the oldest beyond the kept count is deleted. Files are
// owner-only, as the log names users and tables.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace zentio::server::ops {

class RotatingLog {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  RotatingLog(QString path, std::int64_t maxBytes, int keep);
  ~RotatingLog();
  RotatingLog(const RotatingLog&) = delete;
  RotatingLog& operator=(const RotatingLog&) = delete;

  void write(const QByteArray& line);

 private:
  void open();
  void rotate();

  QString path_;
  std::int64_t maxBytes_;
  int keep_;
  int fd_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace zentio::server::ops
