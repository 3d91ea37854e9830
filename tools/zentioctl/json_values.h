#pragma once

// Variants as JSON for the command line. Plain JSON maps to the obvious variant (integers to 32 or 64 bits,
// arrays zero-based); objects spell the rest: {"int16": 5}, {"currency": 12.5}, {"date": "2024-05-01T10:00:00"},
// {"bytes": "<base64>"}, {"empty": true}, {"lowBound": 1, "items": [...]}.

#include "db/variant.h"

#include <QJsonValue>
#include <QString>

namespace zentioctl {

zentio::db::Variant variantFromJson(const QJsonValue& value);
// Parses the text as JSON; text that is not JSON is taken as a string.
zentio::db::Variant variantFromArgument(const QString& text);
QJsonValue variantToJson(const zentio::db::Variant& value);

}  // namespace zentioctl
