/*
 * Reads the mail section of an ini file into a settings value, with absent switches counting as
 * off.
 */
#include "notes/core/mail_settings.h"

#include "util/ini_file.h"
#include "util/suite_paths.h"

namespace zentio::notes {

namespace {

const QString kSection = QStringLiteral("CORREO");

// Only the letter S counts, in either case and with blanks around it: " s " is yes, while "SI",
// "1" and a missing key are no.
bool yes(const util::IniFile& ini, const QString& key) {
  return ini.readString(kSection, key, QStringLiteral("N")).trimmed().compare(u"S", Qt::CaseInsensitive) == 0;
}

}  // namespace

MailSettings MailSettings::fromIni(const util::IniFile& ini) {
  MailSettings settings;
  settings.host = ini.readString(kSection, QStringLiteral("SERVIDOR")).trimmed();
  // With 0, SmtpClient::send leaves the port out of the URL.
  settings.port = ini.readInteger(kSection, QStringLiteral("PORT"), 0);
  settings.useSsl = yes(ini, QStringLiteral("USEASSL"));
  settings.useExchange = yes(ini, QStringLiteral("USEAEXCHANGE"));
  settings.useTls = yes(ini, QStringLiteral("USETLS"));
  settings.caFile = ini.readString(kSection, QStringLiteral("CAFILE")).trimmed();
  settings.allowPlainPassword = yes(ini, QStringLiteral("CLAVESINTLS"));
  return settings;
}

MailSettings MailSettings::load() {
  return fromIni(util::IniFile(util::SuitePaths::textosIni()));
}

}  // namespace zentio::notes
