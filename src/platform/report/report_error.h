#pragma once

#include "util/exceptions.h"

namespace zentio::report {

// A template the engine cannot run: a bad expression, an unknown name, a template file that does not read.
class ReportError : public Exception {
 public:
  using Exception::Exception;
};

// A template written by a later version of the engine.
class ReportVersionError : public ReportError {
 public:
  using ReportError::ReportError;
};

}  // namespace zentio::report
