// What GetFile and ValidarImagen hand out, tried as an attacker would against a real server process: nothing
// outside the served folder and none of the database's own files, by any name, link or hard link, with the same
// answer as a file that does not exist; and a refused attempt never costs the server its SQLite locks (which once
// let another process delete the live WAL under an acknowledged apply).

#include "process_fixture.h"

#include "ops/data_layout.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentio::server::testing {
namespace {

using db::Variant;

// The process holding a lock that a write lock on [start, start + length) of the file would conflict with; 0 when
// none does. Asked from this process, so the server's locks are seen from outside.
pid_t lockHolder(const QString& file, off_t start, off_t length) {
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  const int rc = ::fcntl(fd, F_GETLK, &lock);
  ::close(fd);
  if (rc != 0) return -1;
  return lock.l_type == F_UNLCK ? 0 : lock.l_pid;
}

// SQLite's unix locks: every connection of a database in WAL mode holds a shared lock on the database's shared
// range and on the "dead man switch" byte of its -shm file.
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;
constexpr off_t kShmDeadManSwitch = 128;

class ServedFilesTest : public ProcessServerTest {
 protected:
  struct Answer {
    int status = -1;
    Variant answer;
    QString error() const { return answer.isArray() ? answer.at(0).toString() : QString(); }
  };

  Answer generic(AppServerClient& client, const char* function, const QString& path) {
    std::vector<Variant> args = {Variant::arrayOf({Variant(QString::fromLatin1(function)), Variant(path)}), Variant()};
    const Variant status = client.invoke(QStringLiteral("Generic"), args);
    return {status.toInt(), args[1]};
  }

  QString files() const { return DataLayout(dataDir()).filesDir; }

  void expectLocksHeld(const char* after) {
    SCOPED_TRACE(after);
    if (databaseFile().isEmpty()) return;
    EXPECT_EQ(lockHolder(databaseFile(), kSharedFirst, kSharedSize), server_.pid());
    EXPECT_EQ(lockHolder(databaseFile() + QStringLiteral("-shm"), kShmDeadManSwitch, 1), server_.pid());
  }

  void insertCard(AppServerClient& client, int employee) {
    const std::vector<RecordError> errors =
        client.apply(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT * FROM NM_VOREL"),
                     {cardInsert(employee, QStringLiteral("ARCHIVO"))});
    ASSERT_TRUE(errors.empty()) << errors.front().message.toStdString();
  }
};

TEST_P(ServedFilesTest, TheDatabaseAndWhatLiesOutsideAreNeverServed) {
  auto client = loggedInClient();
  insertCard(*client, 101);  // the WAL and its index exist from here on

  QImage logo(100, 40, QImage::Format_RGB32);
  logo.fill(Qt::darkGreen);
  ASSERT_TRUE(logo.save(QDir(files()).filePath(QStringLiteral("logo.bmp")), "BMP"));
  QFile outside(dir_.filePath(QStringLiteral("fuera.txt")));
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write("no se sirve");
  outside.close();
  ASSERT_TRUE(QDir(files()).mkpath(QStringLiteral("sub")));
  const bool sqlite = !databaseFile().isEmpty();
  const QString db = databaseFile();
  auto link = [&](const QString& target, const char* name) {
    ASSERT_TRUE(QFile::link(target, QDir(files()).filePath(QString::fromLatin1(name))));
  };
  link(outside.fileName(), "fuera-enlace.txt");
  link(dir_.filePath(QStringLiteral("nada")), "roto.txt");
  if (sqlite) {
    link(db, "base.db");
    link(db + QStringLiteral("-wal"), "base.db-wal");
    link(db + QStringLiteral("-shm"), "base.db-shm");
    // A hard link is the database under another name, inside the folder: only its identity gives it away.
    ASSERT_EQ(::link(QFile::encodeName(db).constData(), QFile::encodeName(files() + "/copia.bmp").constData()), 0);
  }

  struct Case {
    const char* what;
    QString path;
    bool served;
    bool sqliteOnly;
  };
  const Case cases[] = {
      {"a file of the folder", QStringLiteral("logo.bmp"), true, false},
      {"the database by its path", db, false, true},
      {"the database next to the folder", QStringLiteral("../db/zentio.db"), false, false},
      {"the database with backslashes", QStringLiteral("..\\db\\zentio.db"), false, false},
      {"the WAL", QStringLiteral("../db/zentio.db-wal"), false, false},
      {"the WAL index", QStringLiteral("../db/zentio.db-shm"), false, false},
      {"a link to the database", QStringLiteral("base.db"), false, true},
      {"a link to the WAL", QStringLiteral("base.db-wal"), false, true},
      {"a link to the WAL index", QStringLiteral("base.db-shm"), false, true},
      {"a hard link to the database", QStringLiteral("copia.bmp"), false, true},
      {"a file beside the data folder", QStringLiteral("../../fuera.txt"), false, false},
      {"a link out of the folder", QStringLiteral("fuera-enlace.txt"), false, false},
      {"a system file", QStringLiteral("/etc/passwd"), false, false},
      {"a folder", QStringLiteral("sub"), false, false},
      {"a broken link", QStringLiteral("roto.txt"), false, false},
      {"a file that does not exist", QStringLiteral("nada.bmp"), false, false},
  };
  for (const Case& c : cases) {
    if (c.sqliteOnly && !sqlite) continue;
    SCOPED_TRACE(c.what);
    const Answer get = generic(*client, "GetFile", c.path);
    if (c.served) {
      EXPECT_EQ(get.status, 0) << get.error().toStdString();
      EXPECT_FALSE(get.answer.at(1).toBytes().isEmpty());
    } else {
      EXPECT_NE(get.status, 0);
      // Refused and missing read alike: the answer tells nothing of what lies where.
      EXPECT_EQ(get.error(), QStringLiteral("El archivo no existe en el servidor: %1").arg(c.path));
      EXPECT_EQ(get.answer.highBound(), 0);
      const Answer check = generic(*client, "ValidarImagen", c.path);
      EXPECT_EQ(check.error(), get.error());
    }
    expectLocksHeld(c.what);
  }

  // What the refused reads would have let happen: another process opens and closes the database, and an apply
  // acknowledged after that survives the server's end.
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPL = 101")), 1);
  database_.reset();
  insertCard(*client, 102);
  server_.kill();
  startServer();
  EXPECT_EQ(count(QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPL IN (101, 102)")), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ServedFilesTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

}  // namespace
}  // namespace zentio::server::testing
