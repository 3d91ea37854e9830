// The security telephone of the visitor text, read from the installation's textos.ini.

#include "cardrequest/layouts/security_phone.h"
#include "util/suite_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zentio::cardrequest::SecurityPhone;
using zentio::util::IniFile;

namespace {

TEST(SecurityPhone, ReadFromItsSection) {
  struct Case {
    const char* name;
    const char* ini;
    const char* text;
  };
  // Each case pairs the text of an ini file with the resulting phone text. Blanks around a value
  // are dropped, " Ext. " appears only when there is an extension, and a missing section gives an
  // empty text.
  const Case cases[] = {
      {"NumberAndExtension", "[CARNE]\nTelefonoSeguridad=601 555 0100\nExtensionSeguridad=2107\n",
       "601 555 0100 Ext. 2107"},
      {"NumberOnly", "[CARNE]\nTelefonoSeguridad= 3208800 \n", "3208800"},
      {"KeysWithoutRegardToCase", "[carne]\ntelefonoseguridad=44\nEXTENSIONSEGURIDAD=5\n", "44 Ext. 5"},
      {"OtherSectionIsNotRead", "[GRILLA]\nTelefonoSeguridad=44\n", ""},
      {"MissingSection", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IniFile ini;
    ini.loadFromText(QString::fromUtf8(c.ini));
    EXPECT_EQ(SecurityPhone::fromIni(ini).text(), QString::fromUtf8(c.text));
  }
}

TEST(SecurityPhone, FromTheInstallationsTextosIni) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QByteArray previous = qgetenv("ZENTIO_ROOT");
  // qgetenv() returns an empty array both for an unset variable and for an empty one, so this flag
  // is needed to put back the right state afterwards.
  const bool hadRoot = qEnvironmentVariableIsSet("ZENTIO_ROOT");
  qputenv("ZENTIO_ROOT", root.path().toUtf8());
  // The paths are asked for only after ZENTIO_ROOT points to the temporary directory, so that the
  // file is written there.
  ASSERT_TRUE(QDir().mkpath(zentio::util::SuitePaths::versionDir()));
  QFile file(zentio::util::SuitePaths::textosIni());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[GRILLA]\nColor=1\n[CARNE]\nTelefonoSeguridad=(604) 444 1234\nExtensionSeguridad=310\n");
  // Closing writes out the buffered text before fromInstallation() reads the file.
  file.close();
  const SecurityPhone phone = SecurityPhone::fromInstallation();
  if (hadRoot)
    qputenv("ZENTIO_ROOT", previous);
  else
    qunsetenv("ZENTIO_ROOT");
  EXPECT_EQ(phone.number, QStringLiteral("(604) 444 1234"));
  EXPECT_EQ(phone.extension, QStringLiteral("310"));
}

}  // namespace
