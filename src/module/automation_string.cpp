/*
 * Builds, releases and reads UTF-16 strings that carry their byte length in front of the text. The
 * allocators hand out a pointer just past that prefix, so the release function steps back by the
 * same kPrefixBytes before it frees the block.
 */
#include "automation_string.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace zentio::module {

namespace {

constexpr std::size_t kPrefixBytes = sizeof(std::uint32_t);

}  // namespace

ZQuString allocAutomationString(const ZQuWChar* chars, std::uint32_t length) noexcept {
  // Dividing the limit keeps the multiplication below from wrapping: 2147483647 characters make
  // 4294967294 bytes and pass, one character more is refused.
  if (length > std::numeric_limits<std::uint32_t>::max() / sizeof(ZQuWChar)) return nullptr;
  if (length > 0 && !chars) return nullptr;
  const std::uint32_t bytes = length * static_cast<std::uint32_t>(sizeof(ZQuWChar));
  // An empty text still gets a block, with the prefix and the zero character, so null stands for
  // failure alone.
  void* block = std::malloc(kPrefixBytes + bytes + sizeof(ZQuWChar));
  if (!block) return nullptr;
  auto* raw = static_cast<unsigned char*>(block);
  std::memcpy(raw, &bytes, kPrefixBytes);
  auto* text = reinterpret_cast<ZQuWChar*>(raw + kPrefixBytes);
  if (bytes > 0) std::memcpy(text, chars, bytes);
  text[length] = 0;
  return text;
}

ZQuString allocAutomationString(const QString& text) noexcept {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) return nullptr;
  return allocAutomationString(reinterpret_cast<const char16_t*>(text.constData()),
                               static_cast<std::uint32_t>(text.size()));
}

void freeAutomationString(ZQuString text) noexcept {
  if (text) std::free(reinterpret_cast<unsigned char*>(text) - kPrefixBytes);
}

QString fromAutomationString(const ZQuWChar* text) {
  if (!text) return QString();
  return QString(reinterpret_cast<const QChar*>(text), static_cast<qsizetype>(ZQuStringLength(text)));
}

QString fromZeroTerminated(const ZQuWChar* text) {
  return text ? QString::fromUtf16(text) : QString();
}

}  // namespace zentio::module
