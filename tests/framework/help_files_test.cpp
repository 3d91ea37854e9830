// The help command: the help folder from help.ini under the suite root, help file names of records kept inside
// that folder, the error page, and the program's help file read from GN_PROGR on the real server.

#include "framework/help_files.h"

#include "data/data_server_fixture.h"
#include "data/sclientdataset.h"
#include "ui/services/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// Follows a help request from its settings file to what is opened or written. SuiteRoot points
// ZENTIO_ROOT at a temporary folder for its lifetime, so help.ini, the help files and the error
// page all land there. The tests replace the hook that opens a URL with one that records it, and
// must clear it again before what it captured is gone. The record tests first fill GN_PROGR on the
// server and then read the file name through a client dataset.
class SuiteRoot {
 public:
  SuiteRoot() {
    saved_ = qgetenv("ZENTIO_ROOT");
    // Kept beside the value because qgetenv gives an empty array both for an unset variable and
    // for one set to nothing; the destructor has to tell them apart.
    hadRoot_ = qEnvironmentVariableIsSet("ZENTIO_ROOT");
    qputenv("ZENTIO_ROOT", dir_.path().toLocal8Bit());
  }
  ~SuiteRoot() {
    if (hadRoot_) {
      qputenv("ZENTIO_ROOT", saved_);
    } else {
      qunsetenv("ZENTIO_ROOT");
    }
  }
  QString path(const QString& relative = {}) const {
    return relative.isEmpty() ? dir_.path() : dir_.filePath(relative);
  }
  // A help file where the help folder leads.
  void writeFile(const QString& relative) const {
    // The folders on the way are created first, since opening a file for writing does not make
    // them.
    QDir().mkpath(QFileInfo(path(relative)).absolutePath());
    QFile file(path(relative));
    // A failed assertion leaves just this helper; the calling test goes on and is still marked as
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1 Ayuda}");
  }
  void writeHelpIni(const QByteArray& content) const {
    QDir().mkpath(path(QStringLiteral("Version")));
    QFile file(path(QStringLiteral("Version/help.ini")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

 private:
  QTemporaryDir dir_;
  QByteArray saved_;
  bool hadRoot_ = false;
};

TEST(HelpFiles, HelpFolderFromTheSettingsFile) {
  struct Case {
    const char* name;
    const char* ini;     // nullptr: no settings file
    const char* folder;  // relative to the suite root when it starts with no "/" or scheme
  };
  // The default folder is "Ayuda", used when the file or the key is absent or the key holds ERROR.
  // A configured place gets "/Ayudas" added instead, so "/srv/zentio" gives "/srv/zentio/Ayudas".
  // The last row shows that section and key are found in lower case too.
  const Case cases[] = {
      {"no settings file", nullptr, "Ayuda"},
      {"section without the key", "[AYUDAS]\nOtra=1\n", "Ayuda"},
      {"key spelt ERROR", "[AYUDAS]\nServidorWeb=ERROR\n", "Ayuda"},
      {"a shared folder", "[AYUDAS]\nServidorWeb=/srv/zentio\n", "/srv/zentio/Ayudas"},
      {"a web server", "[ayudas]\nservidorweb=http://intranet/zentio\n", "http://intranet/zentio/Ayudas"},
  };
  for (const Case& c : cases) {
    // A new root per row, so the help.ini of one row is gone before the next is tried.
    SuiteRoot root;
    if (c.ini) root.writeHelpIni(c.ini);
    const QString folder = QString::fromLatin1(c.folder);
    const bool absolute = folder.startsWith(QLatin1Char('/')) || folder.startsWith(QLatin1String("http"));
    EXPECT_EQ(HelpFiles::helpFolder(), absolute ? folder : root.path(folder)) << c.name;
  }
}

TEST(HelpFiles, HelpFileNamesStayInsideTheFolder) {
  struct Case {
    const char* folder;
    const char* rtfHelp;
    const char* url;  // empty: refused
  };
  // Blanks around a name are trimmed and backslashes become slashes, so " nomina\\carne.html " is
  // accepted. Names that climb out, start at the root or carry a drive letter give an empty URL,
  // as does an empty name. In "a/../../b.htm" the first step up undoes "a" and the second leaves
  // the folder, so it is refused for a web address as well.
  const Case cases[] = {
      {"/srv/Ayudas", "NmVorel.rtf", "file:///srv/Ayudas/NmVorel.rtf"},
      {"/srv/Ayudas", " nomina\\carne.html ", "file:///srv/Ayudas/nomina/carne.html"},
      {"/srv/Ayudas", "../../etc/passwd", ""},
      {"/srv/Ayudas", "/etc/passwd", ""},
      {"/srv/Ayudas", "c:\\windows\\win.ini", ""},
      {"/srv/Ayudas", "", ""},
      {"http://intranet/Ayudas", "NmVorel.htm", "http://intranet/Ayudas/NmVorel.htm"},
      {"http://intranet/Ayudas", "a/../../b.htm", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HelpFiles::helpUrl(QString::fromLatin1(c.folder), QString::fromLatin1(c.rtfHelp)).toString(),
              QString::fromLatin1(c.url))
        << c.rtfHelp;
  }
}

class HelpCommand : public testing::Test {
 protected:
  void SetUp() override {
    // The hook captures the fixture, so TearDown clears it before the object is destroyed.
    // Returning true reports the URL as opened.
    HelpFiles::openUrlHook() = [this](const QUrl& url) {
      opened.push_back(url);
      return true;
    };
  }
  void TearDown() override { HelpFiles::openUrlHook() = nullptr; }
  SuiteRoot root;
  std::vector<QUrl> opened;
};

TEST_F(HelpCommand, AProgramWithAHelpFileOpensIt) {
  // ServidorWeb names the parent folder: "/Ayudas" is added to it, which is why the file is
  // written under web/Ayudas.
  root.writeHelpIni("[AYUDAS]\nServidorWeb=" + root.path().toLocal8Bit() + "/web\n");
  root.writeFile(QStringLiteral("web/Ayudas/ZNmVorel.rtf"));
  EXPECT_EQ(HelpFiles::Ayuda1Click(QStringLiteral("ZNmVorel.rtf")), HelpFiles::Outcome::Opened);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(root.path(QStringLiteral("web/Ayudas/ZNmVorel.rtf"))));
  // The error page belongs to the case without a help file, so a successful opening must leave
  // none behind.
  EXPECT_FALSE(QFile::exists(HelpFiles::errorPagePath()));
}

TEST_F(HelpCommand, AProgramWithoutAHelpFileGetsTheErrorPageWrittenNotShown) {
  // A name made of blanks counts as no help file.
  EXPECT_EQ(HelpFiles::Ayuda1Click(QStringLiteral("  ")), HelpFiles::Outcome::ErrorPageWritten);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(HelpFiles::errorPagePath(), root.path(QStringLiteral("zdblocal/errayuda.html")));
  QFile page(HelpFiles::errorPagePath());
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(page.readAll());
  EXPECT_TRUE(html.contains(QStringLiteral("<title>ZENTIO HCM</title>")));
  EXPECT_TRUE(html.contains(QStringLiteral("bgcolor=\"#cbdbea\"")));
  EXPECT_TRUE(html.contains(QStringLiteral(
      "<font face=\"Arial\" size=\"3\"><b>No fue posible localizar el archivo de ayuda seleccionado</b></font>")));
  EXPECT_TRUE(html.contains(QStringLiteral("<p><font face=\"Arial\" size=\"2\"></font></p>")));
}

TEST_F(HelpCommand, AHelpFileThatIsNotThereIsToldInSpanish) {
  ui::ScopedScriptedDialogs dialogs;
  dialogs->answerButton(ui::Button::Ok);
  // No help.ini is written, so the file is looked for in the default folder Ayuda. A recorded name
  // whose file is absent ends in a warning box, unlike a blank name, which ends in the error page.
  EXPECT_EQ(HelpFiles::Ayuda1Click(QStringLiteral("ZNmVorel.rtf")), HelpFiles::Outcome::Missing);
  EXPECT_TRUE(opened.empty()) << "nothing is handed to the desktop";
  ASSERT_EQ(dialogs->requests().size(), 1u);
  EXPECT_EQ(dialogs->requests()[0].text,
            QStringLiteral("No fue posible localizar el archivo de ayuda seleccionado:\n") +
                QDir::toNativeSeparators(root.path(QStringLiteral("Ayuda/ZNmVorel.rtf"))));
  EXPECT_EQ(dialogs->requests()[0].icon, ui::MessageIcon::Warning);
}

TEST_F(HelpCommand, AHelpFileNameThatLeavesTheFolderOpensNothing) {
  // The outcome differs from Missing: the name itself is refused, and no dialog answer is scripted
  // because none should be asked for.
  EXPECT_EQ(HelpFiles::Ayuda1Click(QStringLiteral("../../.ssh/id_rsa")), HelpFiles::Outcome::NotOpened);
  EXPECT_TRUE(opened.empty());
}

class HelpRecordTest : public data::testing::DataServerTest {};

TEST_P(HelpRecordTest, TheProgramsHelpFileComesFromGnProgrWithoutRegardToCase) {
  auto c = direct();
  // The table is emptied first, so the rows inserted here are the ones the lookup can find.
  c->execute(QStringLiteral("DELETE FROM GN_PROGR"));
  c->execute(QStringLiteral(
      "INSERT INTO GN_PROGR (COD_PROG, NOM_PROG, RTF_HELP) VALUES ('ZNmVorel', 'Carnés', 'ZNmVorel.rtf')"));
  c->execute(QStringLiteral("INSERT INTO GN_PROGR (COD_PROG, NOM_PROG, RTF_HELP) VALUES ('ZNmSinAy', 'Otro', NULL)"));
  auto connection = loggedIn(QStringLiteral("ANA"), QStringLiteral("all"));
  data::SClientDataSet scratch(QStringLiteral("CdsTemporal"));
  scratch.setRemoteServer(connection.get());
  scratch.setProviderName(QStringLiteral("DtsPTemporal"));
  struct Case {
    const char* program;
    const char* rtfHelp;
  };
  // "znmvorel" finds the row stored as ZNmVorel. A NULL file name and a program with no row both
  // give an empty text, so a caller cannot tell them apart.
  const Case cases[] = {{"znmvorel", "ZNmVorel.rtf"}, {"ZNmSinAy", ""}, {"ZNmNoEsta", ""}};
  for (const Case& k : cases)
    EXPECT_EQ(HelpFiles::rtfHelpOf(scratch, QString::fromLatin1(k.program)), QString::fromLatin1(k.rtfHelp))
        << k.program;
}

TEST_P(HelpRecordTest, TheMenuOpensTheRecordedFileOrWritesTheErrorPage) {
  SuiteRoot root;
  std::vector<QUrl> opened;
  // This hook captures local variables by reference, so it must not outlive the test body.
  HelpFiles::openUrlHook() = [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  auto c = direct();
  c->execute(QStringLiteral("DELETE FROM GN_PROGR"));
  c->execute(QStringLiteral(
      "INSERT INTO GN_PROGR (COD_PROG, NOM_PROG, RTF_HELP) VALUES ('ZNmVorel', 'Carnés', 'ZNmVorel.rtf')"));
  root.writeFile(QStringLiteral("Ayuda/ZNmVorel.rtf"));
  auto connection = loggedIn(QStringLiteral("ANA"), QStringLiteral("all"));
  data::SClientDataSet scratch(QStringLiteral("CdsTemporal"));
  scratch.setRemoteServer(connection.get());
  scratch.setProviderName(QStringLiteral("DtsPTemporal"));
  EXPECT_EQ(HelpFiles::Ayuda1Click(scratch, QStringLiteral("ZNmVorel")), HelpFiles::Outcome::Opened);
  EXPECT_EQ(HelpFiles::Ayuda1Click(scratch, QStringLiteral("ZNmOtro")), HelpFiles::Outcome::ErrorPageWritten);
  // Cleared before the fatal assertion below, which could otherwise leave the test early with the
  // hook still pointing at dead locals.
  HelpFiles::openUrlHook() = nullptr;
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(root.path(QStringLiteral("Ayuda/ZNmVorel.rtf"))));
  EXPECT_TRUE(QFile::exists(root.path(QStringLiteral("zdblocal/errayuda.html"))));
}

// Runs both record tests once on SQLite and once on PostgreSQL, with the engine's name as the
// suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, HelpRecordTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

}  // namespace
}  // namespace zentio::framework
