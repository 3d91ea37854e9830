/*
 * Turns the installation's setting into a yes or no; blanks around it and its case do not matter,
 * so " s " enables too.
 */
#include "cardrequest/layouts/verification_code.h"

#include "util/suite_paths.h"

namespace zentio::cardrequest {

bool VerificationCode::enabledIn(const util::IniFile& ini) {
  return ini.readString(kSection, kKey, QStringLiteral("N"))
             .trimmed()
             .compare(QLatin1String("S"), Qt::CaseInsensitive) == 0;
}

bool VerificationCode::enabledInInstallation() {
  return enabledIn(util::IniFile(util::SuitePaths::textosIni()));
}

}  // namespace zentio::cardrequest
