#pragma once

// The two engines' dialects, for dialectOf and the drivers.

#include "engines/dialect.h"

namespace zentio::server {

const Dialect& sqliteDialect();
const Dialect& postgresDialect();

}  // namespace zentio::server
