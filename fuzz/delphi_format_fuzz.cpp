// Number and date patterns and texts: any pattern formats any value, and any text reads or is refused.

#include "fuzz_support.h"

#include "util/delphi_format.h"

#include <cmath>

namespace util = zentio::util;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zentio::fuzz::InputReader input(data, size);
  const double value = input.take<double>();
  const double serial = input.take<double>();
  const QString pattern = input.takeText();
  const QString text = input.rest();

  util::formatFloat(pattern, value);
  util::floatToStr(value);
  const QDateTime moment = util::serialToDateTime(std::isfinite(serial) ? std::fmod(serial, 3.0e6) : 0.0);
  util::formatDateTime(pattern, moment);
  util::dateTimeToSerial(moment);

  util::tryStrToInt64(text);
  util::tryStrToInt(text);
  if (const auto read = util::tryStrToFloat(text)) util::floatToStr(*read);
  if (const auto read = util::tryStrToDateTime(text)) util::dateTimeToStr(*read);
  util::tryStrToDate(text);
  return 0;
}
