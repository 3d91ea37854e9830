#pragma once

// The automation string of the C interface: a 32-bit byte length, the UTF-16 characters, a zero character; the
// pointer points at the first character.

#include "cnmvorel.h"

#include <cstdint>

#include <QString>

namespace zentio::module {

// Null when the memory cannot be had or the byte length does not fit in 32 bits.
ZQuString allocAutomationString(const ZQuWChar* chars, std::uint32_t length) noexcept;
ZQuString allocAutomationString(const QString& text) noexcept;
void freeAutomationString(ZQuString text) noexcept;

// The texts of the two argument forms; null is the empty text. An automation string is read by its length, so
// it may hold zero characters.
QString fromAutomationString(const ZQuWChar* text);
QString fromZeroTerminated(const ZQuWChar* text);

}  // namespace zentio::module
