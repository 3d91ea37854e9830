/*
 * Converts text to and from Windows-1252 one character at a time. Both directions share
 * kHighControls for 0x80 to 0x9F, where the code page departs from Latin-1; elsewhere byte and
 * code point are equal.
 */
#include "merge/windows1252.h"

#include <array>

namespace zentio::merge {

namespace {

// Bytes 0x80..0x9F; 0 where the code page defines no character (0x81, 0x8D, 0x8F, 0x90, 0x9D).
constexpr std::array<char16_t, 32> kHighControls = {
    u'\u20AC', 0,         u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', 0,         u'\u017D', 0,
    0,         u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', 0,         u'\u017E', u'\u0178'};

// U+00E9 becomes byte 0xE9 directly. U+0081 lies in the special range and is not in the table, so
// it becomes "?".
char encode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(static_cast<unsigned char>(c));
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return '?';
}

}  // namespace

QByteArray toWindows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = text.at(i).unicode();
    // A surrogate pair is joined and its second half skipped, so U+1F600 gives one "?" instead of
    // two.
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
      ++i;
    }
    bytes.append(encode(c));
  }
  return bytes;
}

QString fromWindows1252(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (const char byte : bytes) {
    // char may be signed: 0xE9 would then be negative and fail the range test.
    const auto b = static_cast<unsigned char>(byte);
    const char16_t mapped = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t{0};
    text.append(mapped != 0 ? QChar(mapped) : QChar(b));
  }
  return text;
}

}  // namespace zentio::merge
