#pragma once

// A delta as JSON for the command line: an array of records
// {"kind": "insert"|"modify"|"delete", "original": {FIELD: value...}, "changed": {FIELD: value...}},
// with values as json_values.h reads them.

#include "wire/delta.h"

#include <QByteArray>

#include <vector>

namespace zentioctl {

// Raises std::invalid_argument for text that is not such an array.
std::vector<zentio::server::DeltaRecord> deltaFromJson(const QByteArray& text);

}  // namespace zentioctl
