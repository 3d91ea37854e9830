#pragma once

// The telephone number and extension of the security section, printed in the visitor text on the back of the
// card. They belong to the installation, not to the program, and live in the suite's settings file textos.ini
// (SuitePaths::textosIni()):
//
//   [CARNE]
//   TelefonoSeguridad=601 555 0100
//   ExtensionSeguridad=2107
//
// The card then reads "... informar al tel. 601 555 0100 Ext. 2107, Sección de Seguridad ...". Without an
// extension only the number prints; a missing section prints neither.

#include "util/ini_file.h"

#include <QString>

namespace zentio::cardrequest {

struct SecurityPhone {
  QString number;
  QString extension;

  static inline const QString kSection = QStringLiteral("CARNE");
  static inline const QString kNumberKey = QStringLiteral("TelefonoSeguridad");
  static inline const QString kExtensionKey = QStringLiteral("ExtensionSeguridad");

  static SecurityPhone fromIni(const util::IniFile& ini);
  // Read from the installation's textos.ini.
  static SecurityPhone fromInstallation();

  // The number and extension as the visitor text shows them.
  QString text() const;
};

}  // namespace zentio::cardrequest
