#pragma once

// Reads an open's reply from its protobuf bytes (appserver.OpenReply) straight into the rows a dataset stores: no
// message object per row or value, each text converted once from the bytes, each date and time kept as the count
// the wire carries (db::WallClockTime). Arrays and empty values, which no engine gives, take the general codec.
// Malformed bytes raise std::invalid_argument; unknown fields are skipped as protobuf skips them.

#include "wire/query_result.h"

#include <cstddef>

namespace zentio::server::rpc {

QueryResult decodeOpenReply(const char* data, std::size_t size);

}  // namespace zentio::server::rpc
