// Backups: taking one of the running installation, checking one, restoring one into an empty database.

#include "command_table.h"

#include "ops/backup.h"
#include "ops/data_layout.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <ostream>
#include <stdexcept>

namespace zentioctl {

namespace {

namespace ops = zentio::server::ops;

void printManifest(CommandContext& context, const ops::BackupManifest& manifest) {
  context.out << "engine " << manifest.engine.toStdString() << ", schema version " << manifest.schemaVersion
              << ", taken " << manifest.createdAt.toString(Qt::ISODate).toStdString() << ", sha256 "
              << manifest.checksum.toStdString() << "\n";
  for (const auto& [table, rows] : manifest.rowCounts)
    context.out << "  " << table.toStdString() << " " << rows << "\n";
}

const char* const kBackupUsage =
    "backup --to FILE | --into FOLDER [--keep N]\n"
    "  Copies the database (--db, or the data folder's) while the server runs, into FILE or into a new file\n"
    "  zentio-<UTC time>.zbk of FOLDER. --keep N then deletes the oldest backup files of that folder so that N\n"
    "  remain.";

// The variable file doubles as the mark that a target was given. All arguments are read before
// anything is written, so a bad word or a bad --keep leaves the disk untouched.
int backup(CommandContext& context) {
  QString file;
  int keep = 0;
  const QStringList& a = context.args;
  for (qsizetype i = 0; i < a.size(); ++i) {
    // The test for an empty file makes a second --to or --into fail both branches and fall through
    // to the usage error, so two targets cannot be mixed.
    if (a[i] == u"--to" && i + 1 < a.size() && file.isEmpty()) {
      file = a[++i];
    } else if (a[i] == u"--into" && i + 1 < a.size() && file.isEmpty()) {
      // Named by the time it starts, so that the nightly files sort and never collide.
      file =
          QDir(a[++i]).filePath(QStringLiteral("zentio-%1.zbk")
                                    .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmssZ"))));
    } else if (a[i] == u"--keep" && i + 1 < a.size()) {
      bool ok = false;
      keep = a[++i].toInt(&ok);
      // A word that is no number, 0 and negative counts are refused here. Below, keep is therefore
      // 0 only when the option was absent, and 0 means that nothing is deleted.
      if (!ok || keep < 1) throw std::invalid_argument("--keep takes a count of 1 or more");
    } else {
      return context.usageError(kBackupUsage);
    }
  }
  if (file.isEmpty()) return context.usageError(kBackupUsage);
  // An existing file stops the command before writeBackup is called, so an earlier backup is not
  // taken as the target.
  if (QFileInfo::exists(file)) throw std::invalid_argument(file.toStdString() + " exists already");
  const ops::BackupManifest manifest = ops::writeBackup(context.databaseUrl(), file);
  context.out << "backup written to " << file.toStdString() << "\n";
  printManifest(context, manifest);
  if (keep > 0) {
    // Old files are removed only after writeBackup has returned; if it throws, control never gets
    // here and they all stay. The folder is derived from the file, so --keep works with --to as
    // well: for a bare file name it is the current directory.
    for (const QString& removed : ops::pruneBackups(QFileInfo(file).absolutePath(), keep)) {
      context.out << "removed old backup " << removed.toStdString() << "\n";
    }
  }
  return 0;
}

int verify(CommandContext& context) {
  if (context.args.size() != 1) return context.usageError("verify-backup FILE");
  const ops::BackupManifest manifest = ops::verifyBackup(context.args.first());
  // This line is reached only when verifyBackup returned without throwing; a failure reported by
  // exception skips both it and the manifest.
  context.out << context.args.first().toStdString() << " is sound\n";
  printManifest(context, manifest);
  return 0;
}

int restore(CommandContext& context) {
  const QStringList& a = context.args;
  if (a.size() != 2 || a[0] != u"--from") return context.usageError("restore --from FILE");
  const QString url = context.databaseUrl();
  // With --db the data folder is left alone, even when --data-dir is given too.
  // CommandContext::openDatabase differs there: it prepares the folder when both options are
  // present.
  if (context.options.database.isEmpty()) {
    const zentio::server::DataLayout layout(context.dataDir());
    // The folder is prepared before restoreBackup runs, so that the layout is in place when the
    // default database gets written.
    zentio::server::prepareDataFolder(layout, true, zentio::server::sqlitePathOf(url));
  }
  ops::restoreBackup(a[1], url);
  context.out << "restored " << a[1].toStdString() << "\n";
  return 0;
}

const CommandRegistration kBackup{{QStringLiteral("backup"),
                                   QStringLiteral("backup --to FILE | --into FOLDER [--keep N]"),
                                   QStringLiteral("Back the database up while the server runs"), backup}};
const CommandRegistration kVerify{{QStringLiteral("verify-backup"), QStringLiteral("verify-backup FILE"),
                                   QStringLiteral("Check a backup file's checksum and manifest"), verify}};
const CommandRegistration kRestore{{QStringLiteral("restore"), QStringLiteral("restore --from FILE"),
                                    QStringLiteral("Restore a backup into an empty database"), restore}};

}  // namespace

}  // namespace zentioctl
