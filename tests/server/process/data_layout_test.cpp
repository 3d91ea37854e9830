// The data folder of a real server: owner-only folders and database files, and an installation of the earlier
// layout (database and served files side by side) moved into place at start with nothing lost.

#include "process_fixture.h"

#include "methods/card_key.h"
#include "ops/data_layout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace zentio::server::testing {
namespace {

mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

class DataLayoutTest : public ProcessServerTest {};

TEST_P(DataLayoutTest, FoldersAndDatabaseFilesAreTheServersAlone) {
  if (GetParam() != TestEngine::Sqlite) GTEST_SKIP() << "only the embedded database is a file of the data folder";
  auto client = loggedInClient();
  ASSERT_TRUE(client
                  ->apply(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM NM_VOREL"),
                          {cardInsert(7, QStringLiteral("PERMISOS"))})
                  .empty());
  const DataLayout layout(dataDir());
  struct Case {
    QString path;
    mode_t mode;
  };
  const Case cases[] = {
      {layout.root, 0700},
      {layout.databaseDir, 0700},
      {layout.filesDir, 0700},
      {layout.defaultDatabase, 0600},
      {layout.defaultDatabase + QStringLiteral("-wal"), 0600},
      {layout.defaultDatabase + QStringLiteral("-shm"), 0600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    EXPECT_EQ(modeOf(c.path), c.mode);
  }
}

TEST_P(DataLayoutTest, AnInstallationOfTheEarlierLayoutIsMovedAtStart) {
  if (GetParam() != TestEngine::Sqlite) GTEST_SKIP() << "only the embedded database is a file of the data folder";
  auto client = loggedInClient();
  ASSERT_TRUE(client
                  ->apply(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM NM_VOREL"),
                          {cardInsert(8, QStringLiteral("ANTES"))})
                  .empty());
  client.reset();
  database_.reset();
  server_.stop();

  // The earlier layout: the database at the folder's top, among the files the server handed out.
  const DataLayout layout(dataDir());
  QDir root(dataDir());
  for (const QString& file : sqliteFilesOf(layout.defaultDatabase)) {
    if (QFileInfo::exists(file)) {
      ASSERT_TRUE(QFile::rename(file, root.filePath(QFileInfo(file).fileName())));
    }
  }
  // The earlier layout had no card signing key: the server makes one at its first start.
  ASSERT_TRUE(QFile::remove(cards::cardKeyPath(dataDir())));
  ASSERT_TRUE(root.rmdir(QStringLiteral("db")));
  ASSERT_TRUE(QDir(layout.filesDir).removeRecursively());
  ASSERT_TRUE(root.mkpath(QStringLiteral("logos")));
  QFile logo(root.filePath(QStringLiteral("logos/logo_1.bmp")));
  ASSERT_TRUE(logo.open(QIODevice::WriteOnly));
  logo.write("BM-logo");
  logo.close();

  startServer();
  EXPECT_TRUE(server_.log().contains(QStringLiteral("event=data-layout"))) << server_.log().toStdString();
  EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("zentio.db"))));
  // Paths kept in settings still lead to the moved folders.
  EXPECT_EQ(QFileInfo(root.filePath(QStringLiteral("logos"))).canonicalFilePath(),
            QFileInfo(QDir(layout.filesDir).filePath(QStringLiteral("logos"))).canonicalFilePath());
  EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("logos"))).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(layout.defaultDatabase));
  EXPECT_EQ(modeOf(layout.defaultDatabase), 0600u);
  ASSERT_TRUE(server_.running()) << server_.log().toStdString();
  client = loggedInClient();
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPL = 8")), 1);
  std::vector<db::Variant> args = {
      db::Variant::arrayOf({db::Variant(QStringLiteral("GetFile")), db::Variant(QStringLiteral("logos/logo_1.bmp"))}),
      db::Variant()};
  EXPECT_EQ(client->invoke(QStringLiteral("Generic"), args).toInt(), 0);
  EXPECT_EQ(args[1].at(1).toBytes(), QByteArray("BM-logo"));
}

INSTANTIATE_TEST_SUITE_P(Engines, DataLayoutTest, ::testing::Values(TestEngine::Sqlite),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
