#pragma once

// The mail settings of this computer: section "CORREO" of the suite's textos.ini. Besides the suite's keys,
// "CAFILE" names the certificate authorities trusted for the mail server (default: the system's), and
// "CLAVESINTLS" "S" is the explicit permission to send the mailbox password over a connection without TLS.

#include <QString>

namespace zentio::util {
class IniFile;
}

namespace zentio::notes {

struct MailSettings {
  QString host;                     // "SERVIDOR"
  int port = 0;                     // "PORT"; 0: the protocol's own port
  bool useSsl = false;              // "USEASSL": TLS from the first byte
  bool useExchange = false;         // "USEAEXCHANGE": no authentication
  bool useTls = false;              // "USETLS": explicit TLS (STARTTLS), required
  QString caFile;                   // "CAFILE"
  bool allowPlainPassword = false;  // "CLAVESINTLS"

  bool encrypted() const { return useSsl || useTls; }

  static MailSettings fromIni(const util::IniFile& ini);
  // From the suite's textos.ini.
  static MailSettings load();
};

}  // namespace zentio::notes
