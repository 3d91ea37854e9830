#pragma once

#include "util/exceptions.h"

#include <QString>

namespace zentio::db {

// An error of a dataset, a field or a parameter ("Field 'X' not found", "Dataset not in edit or insert mode").
class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

[[noreturn]] void databaseError(const QString& message);

}  // namespace zentio::db
