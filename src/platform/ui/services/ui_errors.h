#pragma once

#include "util/exceptions.h"

namespace zentio::ui {

// The windowing system refused a resource (a window, a font, a picture too large to hold).
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace zentio::ui
