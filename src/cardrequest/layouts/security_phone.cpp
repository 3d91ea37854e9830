/*
 * Reads the two settings, trims them and joins them with the "Ext." label, leaving out whichever
 * part is empty.
 */
#include "cardrequest/layouts/security_phone.h"

#include "util/suite_paths.h"

namespace zentio::cardrequest {

SecurityPhone SecurityPhone::fromIni(const util::IniFile& ini) {
  return {ini.readString(kSection, kNumberKey).trimmed(), ini.readString(kSection, kExtensionKey).trimmed()};
}

SecurityPhone SecurityPhone::fromInstallation() {
  return fromIni(util::IniFile(util::SuitePaths::textosIni()));
}

QString SecurityPhone::text() const {
  if (extension.isEmpty()) return number;
  // With extension 2107 and no number, the text is "Ext. 2107", without a leading blank.
  if (number.isEmpty()) return QStringLiteral("Ext. ") + extension;
  return number + QStringLiteral(" Ext. ") + extension;
}

}  // namespace zentio::cardrequest
