/*
 * Maps a database URL to its path, names the files that go with that path, and makes the main file
 * exist with owner-only rights before the engine opens it.
 */
#include "engines/sqlite_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zentio::server {

namespace {

[[noreturn]] void fail(const QString& what, const QString& path) {
  throw std::runtime_error(
      QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))).toStdString());
}

}  // namespace

QStringList sqliteFilesOf(const QString& databasePath) {
  return {databasePath, databasePath + QStringLiteral("-wal"), databasePath + QStringLiteral("-shm"),
          databasePath + QStringLiteral("-journal")};
}

void restrictSqliteFiles(const QString& databasePath) {
  // These names are not plain paths; going on would create a stray file called :memory: on disk.
  if (databasePath == u":memory:" || databasePath.startsWith(u"file:")) return;
  const QString folder = QFileInfo(databasePath).absolutePath();
  // A folder made here is the server user's alone; one that exists keeps its rights.
  if (!QFileInfo(folder).isDir()) {
    if (!QDir().mkpath(folder)) fail(QStringLiteral("Cannot create the folder"), folder);
    if (::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0) fail(QStringLiteral("Cannot restrict"), folder);
  }
  const QByteArray path = QFile::encodeName(databasePath);
  // O_EXCL joins the check and the creation in one step: a new file has its narrow mode from the
  // start, and an existing one fails with EEXIST, which counts as success.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  if (errno != EEXIST) fail(QStringLiteral("Cannot create the database"), databasePath);
}

QString sqlitePathOf(const QString& databaseUrl) {
  // 7 is the length of "sqlite:", so "sqlite:/srv/a.db" gives "/srv/a.db".
  return databaseUrl.startsWith(u"sqlite:") ? databaseUrl.mid(7) : QString();
}

}  // namespace zentio::server
