#pragma once

#include <QString>

#include <exception>
#include <string>

namespace zentio {

// The root of every error the system raises on purpose. The message is the text the user sees.
class Exception : public std::exception {
 public:
  explicit Exception(QString message);
  const QString& message() const noexcept { return message_; }
  const char* what() const noexcept override { return utf8_.c_str(); }

 private:
  QString message_;
  std::string utf8_;
};

// Stops the operation in progress without telling the user anything; error handlers stay silent.
class EAbort : public Exception {
 public:
  EAbort();
};

// A text that cannot be read as the value asked for ("'x' is not a valid integer value").
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A variant that cannot be turned into the type asked for.
class EVariantTypeCastError : public Exception {
 public:
  using Exception::Exception;
};

// An array index outside the bounds of a variant array.
class EVariantBoundsError : public Exception {
 public:
  EVariantBoundsError();
};

// Stops the current operation silently.
[[noreturn]] void Abort();

}  // namespace zentio
