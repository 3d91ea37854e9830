// Settings text: any text loads, and what toText() writes loads back to the same sections and lines.

#include "fuzz_support.h"

#include "util/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = zentio::fuzz::textOf(data, size);
  zentio::util::IniFile ini;
  ini.loadFromText(text);
  const QString written = ini.toText();
  for (const QString& section : ini.readSections()) {
    for (const auto& [key, value] : ini.readSectionPairs(section)) {
      ini.readInteger(section, key, 0);
      ini.readBool(section, key, false);
      ini.readFloat(section, key, 0.0);
    }
  }
  zentio::util::IniFile again;
  again.loadFromText(written);
  ZENTIO_FUZZ_CHECK(again.toText() == written, text + QStringLiteral("\n--- written\n") + written);
  zentio::util::IniFile merged;
  merged.merge(ini);
  return 0;
}
