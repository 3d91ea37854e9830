// The nightly backup's systemd units as systemd itself reads them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <iostream>

namespace {

// The root comes from the build as a macro, so the units checked are the ones in the source tree.
QString sourceDir() {
  return QStringLiteral(ZENTIO_SOURCE_ROOT);
}

// The units with zentioctl where this build put it (systemd checks that the program exists) and `edit` applied.
int verifyUnits(const QString& analyze, const QTemporaryDir& dir, const std::function<void(QByteArray&)>& edit,
                QString* output) {
  // Both units are copied under their own names into one directory: a timer starts the service of
  // the same name, and systemd has to find it beside the timer.
  for (const char* name : {"zentio-backup.service", "zentio-backup.timer"}) {
    QFile in(sourceDir() + QStringLiteral("/packaging/systemd/") + QString::fromLatin1(name));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << name;
    QByteArray text = in.readAll();
    text.replace("/usr/sbin/zentioctl", ZENTIOCTL_PATH);
    // The edit touches the timer alone; the service gets just the program's path.
    if (QByteArray(name).endsWith(".timer")) edit(text);
    QFile out(dir.filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is flushed and closed at the end of each turn of the loop, so both are complete on
    // disk before systemd reads them.
    out.write(text);
  }
  QProcess process;
  // Merged, so that what systemd complains of on standard error ends up in `output` and in the
  // failure message.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(analyze, {QStringLiteral("verify"), QStringLiteral("--man=no"),
                          dir.filePath(QStringLiteral("zentio-backup.timer")),
                          dir.filePath(QStringLiteral("zentio-backup.service"))});
  EXPECT_TRUE(process.waitForFinished(60000));
  *output = QString::fromLocal8Bit(process.readAll());
  return process.exitCode();
}

TEST(SystemdUnits, TheNightlyBackupUnitsVerify) {
  const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
  if (analyze.isEmpty()) {
    std::cerr << "*** systemd-analyze is not installed: the backup units are NOT checked ***\n";
    GTEST_SKIP() << "systemd-analyze is not installed";
  }
  QTemporaryDir dir;
  QString output;
  EXPECT_EQ(verifyUnits(
                analyze, dir, [](QByteArray&) {}, &output),
            0)
      << output.toStdString();

  // Read straight from the source tree. Verifying the units does not tell whether the command does
  // the right job, so its arguments are looked for in the text.
  QFile service(sourceDir() + QStringLiteral("/packaging/systemd/zentio-backup.service"));
  ASSERT_TRUE(service.open(QIODevice::ReadOnly));
  const QByteArray text = service.readAll();
  EXPECT_TRUE(text.contains("backup --into")) << "the service takes a backup";
  EXPECT_TRUE(text.contains("--keep")) << "and keeps a count of them";
  // With this mask, files the service creates carry no permissions for group or others.
  EXPECT_TRUE(text.contains("UMask=0077"));

  // The check itself finds a fault.
  QTemporaryDir broken;
  // The replacement needs the timer's exact line. If the schedule in the unit changes, nothing is
  // replaced, the unit verifies and this expectation fails, so the text here must change with it.
  EXPECT_NE(verifyUnits(
                analyze, broken, [](QByteArray& t) { t.replace("OnCalendar=*-*-* 02:30:00", "OnCalendar=someday"); },
                &output),
            0);
}

}  // namespace
