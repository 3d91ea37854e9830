#pragma once

// What every harness shares: the input as text, a check that stops the run with the failing input kept, and a
// reader that takes numbers and texts off the front of the input.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace zentio::fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
  return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

inline QString textOf(const std::uint8_t* data, std::size_t size) {
  return QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A broken invariant is a finding like a crash: libFuzzer keeps the input that caused it.
[[noreturn]] inline void broken(const char* what, const QString& detail = {}) {
  std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.toUtf8().constData());
  std::abort();
}

#define ZENTIO_FUZZ_CHECK(condition, detail)                        \
  do {                                                              \
    if (!(condition)) ::zentio::fuzz::broken(#condition, (detail)); \
  } while (false)

// Takes fixed-size values off the front of the input; the rest is the text under test.
class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  template <class T>
  T take() {
    T value{};
    const std::size_t n = std::min(sizeof(T), size_);
    std::memcpy(&value, data_, n);
    data_ += n;
    size_ -= n;
    return value;
  }

  // Up to the next NUL byte (or the end), which is consumed.
  QString takeText() {
    std::size_t n = 0;
    while (n < size_ && data_[n] != 0) ++n;
    const QString text = textOf(data_, n);
    const std::size_t used = std::min(size_, n + 1);
    data_ += used;
    size_ -= used;
    return text;
  }

  QString rest() {
    const QString text = textOf(data_, size_);
    data_ += size_;
    size_ = 0;
    return text;
  }
  QByteArray restBytes() {
    const QByteArray bytes = bytesOf(data_, size_);
    data_ += size_;
    size_ = 0;
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace zentio::fuzz
