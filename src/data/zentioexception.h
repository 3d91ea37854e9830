#pragma once

#include "util/exceptions.h"

namespace zentio::data {

// The suite's own exception: a rule the user broke and has to correct.
class ZentioException : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace zentio::data
