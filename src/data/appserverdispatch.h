#pragma once

// The late-bound interface of the application server: a method called by name with variant arguments. The
// server may replace any argument (they travel by reference); the call answers the method's result.

#include "db/variant.h"
#include "util/exceptions.h"

#include <QString>

#include <vector>

namespace zentio::data {

// A call the application server refused or could not take: its message as the server or the channel gave it.
class EAppServerError : public Exception {
 public:
  using Exception::Exception;
};

class AppServerDispatch {
 public:
  virtual ~AppServerDispatch() = default;
  // Raises EAppServerError when the server refuses the call; a connection that cannot be made raises the
  // connection's own diagnostic.
  virtual db::Variant call(const QString& method, std::vector<db::Variant>& args) = 0;
};

}  // namespace zentio::data
