#pragma once

// Makes TZQBE the criteria dialog of every query-by-example button that has no dialog of its own.

namespace zentio::qbe {

void registerTZQBE();

}  // namespace zentio::qbe
