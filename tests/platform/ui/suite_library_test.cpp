// The loader of the suite's libraries by their suite names.

#include "ui/services/suite_library.h"

#include "support/error_message.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zentio::ui {
namespace {

using testing::HasSubstr;

// The folder is dropped, .dll is removed in either case, and "lib" and ".so" are added; a name
// already in that form stays as it is. The backslash has to be handled explicitly, as it is no
// path separator on Linux: c:\Zentio\Version\ZQuCorreo.dll gives libZQuCorreo.so.
TEST(SuiteLibrary, MapsTheSuitesNameToALinuxFileName) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"ZQuError.dll", "libZQuError.so"},
      {"ZQuNota.DLL", "libZQuNota.so"},
      {"c:\\Zentio\\Version\\ZQuCorreo.dll", "libZQuCorreo.so"},
      {"ZQurGrafica", "libZQurGrafica.so"},
      {"libZQuManRepo.so", "libZQuManRepo.so"},
  };
  for (const auto& [suite, expected] : cases)
    EXPECT_EQ(SuiteLibrary::fileNameFor(suite), expected) << suite.toStdString();
}

TEST(SuiteLibrary, TheModuleDirectoryIsTheFolderOfTheBinaryHoldingIt) {
  // The loader is linked into this test program as it is linked into the module.
  EXPECT_EQ(SuiteLibrary::moduleDirectory(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath());
}

TEST(SuiteLibrary, FindsALibraryNextToTheModuleAndKeepsItWhenAsked) {
  SuiteLibrary library(QStringLiteral("ZQuPrueba.dll"));
  // The first call loads the library by itself. The template argument must match the exported
  // function's real signature, because a looked-up symbol carries no type that could be checked.
  EXPECT_EQ(library.call<int(int, int)>("ZQuPruebaSumar", 2, 3), 5);
  EXPECT_TRUE(library.isLoaded());
  EXPECT_EQ(QFileInfo(library.loadedFile()).canonicalFilePath(),
            QDir(SuiteLibrary::moduleDirectory()).filePath(QStringLiteral("libZQuPrueba.so")));
  // The default lifetime keeps the library between calls, until release().
  EXPECT_EQ(library.call<int(int, int)>("ZQuPruebaSumar", 4, 4), 8);
  library.release();
  EXPECT_FALSE(library.isLoaded());
}

// A ForCall library is unloaded once the call is over, also when the call fails because the export
// does not exist.
TEST(SuiteLibrary, ReleasesAForCallLibraryAfterTheCall) {
  SuiteLibrary library(QStringLiteral("ZQuPrueba.dll"), SuiteLibrary::Lifetime::ForCall);
  EXPECT_EQ(library.call<int(int, int)>("ZQuPruebaSumar", 1, 1), 2);
  EXPECT_FALSE(library.isLoaded());
  EXPECT_THROW(library.call<int(int, int)>("NoExiste", 1, 1), ESuiteLibraryError);
  EXPECT_FALSE(library.isLoaded());
}

TEST(SuiteLibrary, FallsBackToTheLibraryPath) {
  // The compression library is on every system this builds on, never next to the module.
  if (!QLibrary(QStringLiteral("libz.so")).load()) GTEST_SKIP() << "libz.so is not on the library path";
  // The name maps to libz.so, which is not in the module's folder, so the system's loader has to
  // find it. loadedFile() then gives the bare name and no folder.
  SuiteLibrary library(QStringLiteral("z.dll"));
  EXPECT_NE(library.symbol("zlibVersion"), nullptr);
  EXPECT_EQ(library.loadedFile(), QStringLiteral("libz.so"));
}

// Both failures throw the same type and differ in reason(). The text gives the suite's name, and
// for a library also the file name looked for and the module's folder, so that a user can see what
// to install and where.
TEST(SuiteLibrary, AMissingLibraryOrExportIsAClearError) {
  SuiteLibrary missing(QStringLiteral("ZQuNoExiste.dll"));
  zentio::support::errorMessage<ESuiteLibraryError>(
      [&] { missing.load(); },
      [&](const ESuiteLibraryError& error) {
        EXPECT_EQ(error.reason(), ESuiteLibraryError::Reason::LibraryMissing);
        EXPECT_THAT(error.message().toStdString(), HasSubstr("ZQuNoExiste.dll"));
        EXPECT_THAT(error.message().toStdString(), HasSubstr("libZQuNoExiste.so"));
        EXPECT_THAT(error.message().toStdString(), HasSubstr(SuiteLibrary::moduleDirectory().toStdString()));
      });
  EXPECT_FALSE(missing.isLoaded());

  // This library exists, so the failure can only come from the export.
  SuiteLibrary present(QStringLiteral("ZQuPrueba.dll"));
  zentio::support::errorMessage<ESuiteLibraryError>(
      [&] { present.symbol("PGnNoExportada"); },
      [&](const ESuiteLibraryError& error) {
        EXPECT_EQ(error.reason(), ESuiteLibraryError::Reason::SymbolMissing);
        EXPECT_THAT(error.message().toStdString(), HasSubstr("PGnNoExportada"));
        EXPECT_THAT(error.message().toStdString(), HasSubstr("ZQuPrueba.dll"));
      });
}

}  // namespace
}  // namespace zentio::ui
