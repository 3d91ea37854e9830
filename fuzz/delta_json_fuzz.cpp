// zentioctl's delta and value arguments: any text reads as records or is refused with std::invalid_argument.

#include "fuzz_support.h"

#include "delta_json.h"
#include "json_values.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    for (const zentio::server::DeltaRecord& record : zentioctl::deltaFromJson(zentio::fuzz::bytesOf(data, size))) {
      for (const auto& field : record.changed) zentioctl::variantToJson(field.value);
    }
  } catch (const std::invalid_argument&) {
  }
  try {
    zentioctl::variantToJson(zentioctl::variantFromArgument(zentio::fuzz::textOf(data, size)));
  } catch (const std::invalid_argument&) {
  }
  return 0;
}
