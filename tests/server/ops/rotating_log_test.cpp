// The log file rotates by size and keeps a count; the level drops what is below it.

#include "ops/rotating_log.h"
#include "engines/log.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <vector>

namespace zentio::server {
namespace {

// A file that cannot be opened gives an empty list, the same as an empty file. Skipping empty
// parts drops the piece after the last newline, so "a\nb\n" counts as two lines.
QStringList linesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST(RotatingLog, RotatesBySizeKeepsTheCountAndLosesNoRecentLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("zentio.log"));
  {
    // The inner scope destroys the log before its files are read.
    ops::RotatingLog log(path, 2048, 3);
    // Each line is 52 bytes: "linea 0000 " is 11, then 40 x and the newline. At most 39 fit in
    // 2048 bytes, so four files hold at most 156 of the 400 lines and the oldest must go.
    for (int i = 0; i < 400; ++i)
      log.write(QStringLiteral("linea %1 %2\n").arg(i, 4, 10, QLatin1Char('0')).arg(QString(40, u'x')).toUtf8());
  }
  QStringList files = QDir(dir.path()).entryList(QDir::Files);
  files.sort();
  // The count of 3 is of rotated files; the current one comes on top.
  EXPECT_EQ(files, (QStringList{"zentio.log", "zentio.log.1", "zentio.log.2", "zentio.log.3"}));
  // Newest last: the kept files hold one unbroken run of the last lines, each file within its size.
  QStringList all;
  // The highest suffix is the oldest file, so this order puts the lines back in the order they
  // were written.
  for (const QString& name : {QStringLiteral("zentio.log.3"), QStringLiteral("zentio.log.2"),
                              QStringLiteral("zentio.log.1"), QStringLiteral("zentio.log")}) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_LE(QFileInfo(dir.filePath(name)).size(), 2048);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath(name)).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    all << linesOf(dir.filePath(name));
  }
  ASSERT_FALSE(all.isEmpty());
  EXPECT_TRUE(all.back().startsWith(u"linea 0399"));
  // Which line survives first depends on how the files filled, so it is read from the text: "linea
  // 0250 xxx" gives 250, and each later line must be one higher.
  const int first = all.front().mid(6, 4).toInt();
  for (int i = 0; i < all.size(); ++i)
    EXPECT_TRUE(all[i].startsWith(QStringLiteral("linea %1").arg(first + i, 4, 10, QLatin1Char('0'))));

  // A restart appends to the current file.
  const int before = static_cast<int>(linesOf(path).size());
  {
    ops::RotatingLog log(path, 2048, 3);
    log.write("otra\n");
  }
  EXPECT_EQ(linesOf(path).size(), static_cast<qsizetype>(before + 1));
}

TEST(LogLevel, EventsBelowTheLevelAreDropped) {
  std::vector<QByteArray> lines;
  // The sink writes to a local vector, so it is removed before the vector is examined and goes out
  // of scope.
  setLogSink([&](const QByteArray& line) { lines.push_back(line); });
  LogLevel level = LogLevel::Info;
  // The level starts as Info, so finding Warning afterwards shows that the parser set it, and from
  // an upper-case word.
  ASSERT_TRUE(parseLogLevel(QStringLiteral("WARNING"), &level));
  EXPECT_EQ(level, LogLevel::Warning);
  EXPECT_FALSE(parseLogLevel(QStringLiteral("verbose"), &level));
  setLogLevel(LogLevel::Warning);
  // The same kind of call is made again after the level returns to Info: this one must be missing
  // and that one present, which leaves two lines with the error between them.
  logEvent("routine");
  logEventAt(LogLevel::Error, "broken", {{"why", QStringLiteral("disco lleno")}});
  setLogLevel(LogLevel::Info);
  logEvent("routine_again");
  setLogSink({});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].contains("event=broken why=\"disco lleno\""));
  EXPECT_TRUE(lines[1].contains("event=routine_again"));
}

}  // namespace
}  // namespace zentio::server
