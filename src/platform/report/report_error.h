#pragma once

#include "util/exceptions.h"

namespace zentio::report {

// A template the engine cannot run: a bad expression, an unknown name, a template file that does not read.
class ReportError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace zentio::report
