#pragma once

// Whether the back of the card carries the card's signed record as a QR code. The installation decides, in the
// suite's settings file textos.ini (SuitePaths::textosIni()):
//
//   [CARNE]
//   CodigoVerificacion=S
//
// Anything but "S" (the default "N") leaves every face exactly as designed.

#include "util/ini_file.h"

#include <QString>

namespace zentio::cardrequest {

struct VerificationCode {
  static inline const QString kSection = QStringLiteral("CARNE");
  static inline const QString kKey = QStringLiteral("CodigoVerificacion");

  static bool enabledIn(const util::IniFile& ini);
  static bool enabledInInstallation();
};

}  // namespace zentio::cardrequest
