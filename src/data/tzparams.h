#pragma once

// A snapshot of one statement parameter, and the dictionary of them by name that group operations send on.

#include "db/variant.h"

#include <QString>

#include <cstdint>
#include <map>

namespace zentio::data {

struct TZParams {
  db::Variant VAL_PARA;        // the value when the snapshot was taken
  std::int16_t TIP_DATO = 12;  // the variant type code the value is sent as
};

// Parameter name as written in the statement -> its snapshot.
using TZDiccParams = std::map<QString, TZParams>;

}  // namespace zentio::data
