// Wire values from a peer: any bytes that parse as a request's parameters or a delta decode without harm, and a
// decoded value encodes back to one that decodes the same.

#include "fuzz_support.h"

#include "wire/value_codec.h"

#include <stdexcept>

namespace rpc = zentio::server::rpc;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int kind = data[0] % 3;
  const void* bytes = data + 1;
  const int length = static_cast<int>(size - 1);
  try {
    if (kind == 0) {
      zentio::appserver::Parameter wire;
      if (!wire.ParseFromArray(bytes, length)) return 0;
      const zentio::server::Param param = rpc::fromWire(wire);
      zentio::appserver::Parameter back;
      rpc::toWire(param, &back);
      zentio::appserver::Parameter twice;
      rpc::toWire(rpc::fromWire(back), &twice);
      ZENTIO_FUZZ_CHECK(twice.SerializeAsString() == back.SerializeAsString(),
                        QString::fromStdString(back.DebugString() + "\n" + twice.DebugString()));
    } else if (kind == 1) {
      zentio::appserver::DeltaRecord wire;
      if (!wire.ParseFromArray(bytes, length)) return 0;
      zentio::appserver::DeltaRecord back;
      rpc::toWire(rpc::fromWire(wire), &back);
    } else {
      zentio::appserver::OpenReply wire;
      if (!wire.ParseFromArray(bytes, length)) return 0;
      zentio::appserver::OpenReply back;
      rpc::toWire(rpc::fromWire(wire), &back);
    }
  } catch (const std::invalid_argument&) {
    // An array whose bounds do not fit is refused.
  }
  return 0;
}
