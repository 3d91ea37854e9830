/*
 * Checks how SuitePaths builds the folders and files of the suite from a root, and how it refuses
 * names that are not a single path component. The fixture tests set ZENTIO_ROOT to a temporary
 * folder and restore it afterwards. The variable belongs to the whole process, so these tests must
 * not run at the same time as others in it that read the root. The remaining tests pass their base
 * folders or names directly and need no such set-up.
 */
#include "util/suite_paths.h"

#include "support/error_message.h"

#include "util/exceptions.h"

#include "platform/util/qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::util {
namespace {

// Points the suite root at a fresh folder and puts the environment back afterwards.
class SuitePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Whether the variable was set is kept apart from its value, because qgetenv gives an empty
    // array both for an unset variable and for an empty one, and TearDown has to restore the two
    // differently.
    hadRoot_ = qEnvironmentVariableIsSet("ZENTIO_ROOT");
    savedRoot_ = qgetenv("ZENTIO_ROOT");
    root_ = dir_.path();
    qputenv("ZENTIO_ROOT", root_.toLocal8Bit());
  }
  void TearDown() override {
    if (hadRoot_) {
      qputenv("ZENTIO_ROOT", savedRoot_);
    } else {
      qunsetenv("ZENTIO_ROOT");
    }
  }
  // Makes an empty file together with its parent folders; the QFile destructor closes it. A failed
  // ASSERT leaves only this helper, and the calling test goes on.
  void touch(const QString& relative) {
    const QString path = root_ + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  QTemporaryDir dir_;
  QString root_;
  bool hadRoot_ = false;
  QByteArray savedRoot_;
};

// Nothing has been created under the root, so the paths must come back even when the folders and
// files do not exist, with the settings files in lower case.
TEST_F(SuitePathsTest, MapsTheSuiteFoldersUnderTheRoot) {
  EXPECT_EQ(SuitePaths::root(), root_);
  EXPECT_EQ(SuitePaths::versionDir(), root_ + QStringLiteral("/Version"));
  EXPECT_EQ(SuitePaths::textosIni(), root_ + QStringLiteral("/Version/textos.ini"));
  EXPECT_EQ(SuitePaths::helpIni(), root_ + QStringLiteral("/Version/help.ini"));
  EXPECT_EQ(SuitePaths::queriesDir(QStringLiteral("TFrmNmVorel")), root_ + QStringLiteral("/Consultas/TFrmNmVorel"));
  EXPECT_EQ(SuitePaths::queryFile(QStringLiteral("TFrmNmVorel"), QStringLiteral("SQL001")),
            root_ + QStringLiteral("/Consultas/TFrmNmVorel/SQL001.zqb"));
}

TEST_F(SuitePathsTest, FindsSettingsFilesWhateverTheirCase) {
  touch(QStringLiteral("Version/Textos.ini"));
  touch(QStringLiteral("Version/HELP.INI"));
  EXPECT_EQ(SuitePaths::textosIni(), root_ + QStringLiteral("/Version/Textos.ini"));
  EXPECT_EQ(SuitePaths::helpIni(), root_ + QStringLiteral("/Version/HELP.INI"));
  // With both spellings present the exact lower-case name wins. This needs a file system that
  // tells case apart; elsewhere the call would open the existing Textos.ini.
  touch(QStringLiteral("Version/textos.ini"));
  EXPECT_EQ(SuitePaths::textosIni(), root_ + QStringLiteral("/Version/textos.ini"));
}

TEST_F(SuitePathsTest, WithoutTheVariableTheRootIsInTheHomeFolder) {
  // The root must be looked up again after this change, not remembered from an earlier call.
  // TearDown puts the variable back.
  qunsetenv("ZENTIO_ROOT");
  EXPECT_EQ(SuitePaths::root(), QDir::homePath() + QStringLiteral("/Zentio"));
}

TEST_F(SuitePathsTest, ModuleScratchFolderLiesInLocalApplicationData) {
  const QString local = SuitePaths::localAppDataDir();
  EXPECT_FALSE(local.isEmpty());
  EXPECT_EQ(SuitePaths::moduleTempDir(QStringLiteral("ZNmVorel")),
            local + QStringLiteral("/Nortaveil/Zentio/Tmp/ZNmVorel"));
  EXPECT_FALSE(SuitePaths::tempDir().isEmpty());
}

// The rows are checked through a folder name, a file name and a bare child, so each of the three
// ways in must refuse them.
class EscapingComponentTest : public ::testing::TestWithParam<const char*> {};

TEST_P(EscapingComponentTest, IsRefused) {
  const QString name = QString::fromUtf8(GetParam());
  EXPECT_THROW(SuitePaths::queriesDir(name), Exception);
  EXPECT_THROW(SuitePaths::queryFile(QStringLiteral("TFrmNmVorel"), name), Exception);
  EXPECT_THROW(SuitePaths::child(QStringLiteral("/tmp"), name), Exception);
}

// "a/b" would stay below the folder but is refused for being more than one component. The
// backslash counts as a separator on every platform, and an empty name would mean the folder
// itself.
INSTANTIATE_TEST_SUITE_P(Names, EscapingComponentTest,
                         ::testing::Values("..", ".", "", "../etc", "a/b", "a\\b", "/etc/passwd", "..\\..\\x"));

TEST(SuitePathsComponent, AcceptsOrdinaryNamesWithDots) {
  // Two dots inside a longer name are ordinary characters; only a name that is nothing but "." or
  // ".." is special.
  EXPECT_EQ(SuitePaths::child(QStringLiteral("/tmp/x"), QStringLiteral("foto..1.png")),
            QStringLiteral("/tmp/x/foto..1.png"));
  // The second callable receives the caught exception, to check that its message names the refused
  // text.
  zentio::support::errorMessage<Exception>(
      [&] { SuitePaths::child(QStringLiteral("/tmp"), QStringLiteral("../x")); },
      [&](const Exception& e) { EXPECT_TRUE(e.message().contains(QStringLiteral("../x"))); });
}

TEST(SuitePathsJoin, JoinsWithOneSeparator) {
  EXPECT_EQ(SuitePaths::join(QStringLiteral("/a"), QStringLiteral("b"), QStringLiteral("c.ini")),
            QStringLiteral("/a/b/c.ini"));
  // A slash at the end of one part and another at the start of the next become one.
  EXPECT_EQ(SuitePaths::join(QStringLiteral("/a/"), QStringLiteral("/b")), QStringLiteral("/a/b"));
  // An empty part is skipped and adds no separator of its own.
  EXPECT_EQ(SuitePaths::join(QStringLiteral("/a"), QString(), QStringLiteral("b")), QStringLiteral("/a/b"));
}

}  // namespace
}  // namespace zentio::util
