#include "ops/data_layout.h"

#include "engines/log.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zentio::server {

namespace {

const char* const kDatabaseFileName = "zentio.db";

[[noreturn]] void fail(const QString& what, const QString& path) {
  throw std::runtime_error(
      QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno))).toStdString());
}

void chmodOrFail(const QString& path, mode_t mode) {
  if (::chmod(QFile::encodeName(path).constData(), mode) != 0) fail(QStringLiteral("Cannot restrict"), path);
}

// A folder the server makes is the server user's alone; one that exists keeps its rights unless it is one of the
// server's own.
void ensureFolder(const QString& path, bool restrictExisting) {
  const bool existed = QFileInfo(path).isDir();
  if (!existed && !QDir().mkpath(path)) fail(QStringLiteral("Cannot create the folder"), path);
  if (!existed || restrictExisting) chmodOrFail(path, S_IRWXU);
}

void moveOrFail(const QString& from, const QString& to) {
  if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
    fail(QStringLiteral("Cannot move %1 to").arg(from), to);
  }
}

bool isInside(const QString& path, const QString& folder) {
  const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
  if (canonicalFolder.isEmpty()) return false;
  // The database file may not exist yet: its folder says where it will be.
  QFileInfo info(path);
  const QString canonical =
      info.exists() ? info.canonicalFilePath()
                    : QFileInfo(info.absolutePath()).canonicalFilePath() + QLatin1Char('/') + info.fileName();
  return canonical == canonicalFolder || canonical.startsWith(canonicalFolder + QLatin1Char('/'));
}

// The database of the earlier layout, at the data folder's top, moves into db/ with its companions while no
// server has it open: this runs before the engine opens anything.
void moveOldDatabase(const DataLayout& layout) {
  const QString old = QDir(layout.root).filePath(QString::fromLatin1(kDatabaseFileName));
  if (!QFileInfo::exists(old) || QFileInfo::exists(layout.defaultDatabase)) return;
  const QStringList from = sqliteFilesOf(old);
  const QStringList to = sqliteFilesOf(layout.defaultDatabase);
  // The companions first: a crash in between leaves the WAL next to the database's new place, never a database
  // without its WAL.
  for (qsizetype i = from.size() - 1; i >= 0; --i) {
    if (!QFileInfo::exists(from[i])) continue;
    moveOrFail(from[i], to[i]);
    chmodOrFail(to[i], S_IRUSR | S_IWUSR);
  }
  logEvent("data-layout", {{"moved", old}, {"to", layout.defaultDatabase}});
}

// The served files of the earlier layout lay at the data folder's top: everything there but the database folder
// and the database's own files moves into files/, once, when files/ is made.
void moveOldServedFiles(const DataLayout& layout, const QString& sqlitePath) {
  if (QFileInfo::exists(layout.filesDir)) return;
  const QString staging = layout.filesDir + QStringLiteral(".new");
  QDir root(layout.root);
  const QStringList entries =
      root.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  QStringList keep = {QFileInfo(layout.databaseDir).fileName(), QFileInfo(staging).fileName()};
  if (!sqlitePath.isEmpty()) {
    for (const QString& file : sqliteFilesOf(QFileInfo(sqlitePath).absoluteFilePath())) {
      if (QFileInfo(file).absolutePath() == QFileInfo(layout.root).absoluteFilePath())
        keep << QFileInfo(file).fileName();
    }
  }
  QStringList moving;
  for (const QString& entry : entries) {
    if (!keep.contains(entry)) moving << entry;
  }
  // files/ appears whole or not at all: the entries go to a staging folder that is renamed at the end.
  ensureFolder(staging, true);
  for (const QString& entry : moving) moveOrFail(root.filePath(entry), QDir(staging).filePath(entry));
  moveOrFail(staging, layout.filesDir);
  // Settings keep absolute paths (the photo folder, the programs' folders): a link at each old place still leads
  // there. The links lie outside the served folder, so they serve nothing new.
  for (const QString& entry : moving) {
    const QByteArray target = QFile::encodeName(QStringLiteral("files/") + entry);
    if (::symlink(target.constData(), QFile::encodeName(root.filePath(entry)).constData()) != 0) {
      fail(QStringLiteral("Cannot leave a link at"), root.filePath(entry));
    }
  }
  if (!moving.isEmpty()) {
    logEvent("data-layout", {{"moved", moving.join(QLatin1Char(','))}, {"to", layout.filesDir}});
  }
}

}  // namespace

DataLayout::DataLayout(const QString& dataDir)
    : root(dataDir),
      databaseDir(QDir(dataDir).filePath(QStringLiteral("db"))),
      filesDir(QDir(dataDir).filePath(QStringLiteral("files"))),
      defaultDatabase(QDir(databaseDir).filePath(QString::fromLatin1(kDatabaseFileName))) {}

void prepareDataFolder(const DataLayout& layout, bool defaultDatabase, const QString& sqlitePath) {
  if (layout.root.trimmed().isEmpty()) throw std::runtime_error("The server's data folder is not set");
  ensureFolder(layout.root, false);
  ensureFolder(layout.databaseDir, true);
  if (defaultDatabase) moveOldDatabase(layout);
  moveOldServedFiles(layout, defaultDatabase ? QString() : sqlitePath);
  if (!sqlitePath.isEmpty() && isInside(sqlitePath, layout.filesDir)) {
    throw std::runtime_error(
        QStringLiteral("The database %1 lies inside %2, whose files the server hands out: keep it elsewhere")
            .arg(sqlitePath, layout.filesDir)
            .toStdString());
  }
}

}  // namespace zentio::server
