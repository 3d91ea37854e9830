// Backups taken while sessions write, restored into fresh databases and compared row by row; damaged and unfitting
// backup files refused; old backup files pruned by count.

#include "support/test_databases.h"

#include "engines/log.h"
#include "ops/backup.h"
#include "ops/data_layout.h"
#include "schema/migrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <vector>

namespace zentio::server::testing {
namespace {

using Clock = std::chrono::steady_clock;
using db::Variant;

// One row as its writer saw it. The two times enclose the real commit, which lets the test judge a
// row only when the order is certain: committed before the backup started means it must be held,
// begun after the backup ended means it must not be, and anything between may go either way.
struct Written {
  int sequence;
  Clock::time_point began;      // before the transaction began
  Clock::time_point committed;  // after its commit returned
};

using Rows = std::map<std::pair<int, int>, QString>;  // (writer, sequence) -> value

// Opens the database anew for each call, so it works for the source and for a restored copy alike.
// The table's primary key is the map's key, so no row can overwrite another.
Rows readRows(const QString& url) {
  auto database = Database::open(url);
  auto connection = database->acquire();
  Rows rows;
  const QueryResult result =
      connection->query(QStringLiteral("SELECT WRITER, SEQ, VAL FROM OPS_ROWS ORDER BY WRITER, SEQ"));
  for (const auto& row : result.rows) rows[{row[0].toInt(), row[1].toInt()}] = row[2].toString();
  return rows;
}

class BackupTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  // Prepares a migrated source database with one extra table for the tests to fill. A skip or
  // failed assertion here keeps the test body from running, but googletest still calls TearDown,
  // so the log is turned on again.
  void SetUp() override {
    setLogEnabled(false);
    ASSERT_TRUE(dir_.isValid());
    source_ = freshUrl(QStringLiteral("source.db"));
    // Only PostgreSQL can give an empty URL here; the SQLite branch of freshUrl returns at least
    // its prefix.
    if (source_.isEmpty()) GTEST_SKIP() << why_.toStdString();
    auto database = Database::open(source_);
    auto connection = database->acquire();
    // The schema must be there before any backup: later tests read its version from ZN_VERSI and
    // expect at least ten tables in the manifest.
    migrate(*connection, database->kind());
    connection->execute(
        QStringLiteral("CREATE TABLE OPS_ROWS (WRITER INTEGER NOT NULL, SEQ INTEGER NOT NULL, VAL VARCHAR(80), "
                       "PRIMARY KEY (WRITER, SEQ))"));
  }
  void TearDown() override { setLogEnabled(true); }

  // For PostgreSQL each call asks for another new database and the name is ignored. For SQLite the
  // name decides the file, so a test that needs an empty target must pass a name it hasn't used
  // yet.
  QString freshUrl(const QString& sqliteName) {
    if (GetParam() == TestEngine::Postgres) return freshPostgresUrl(&why_);
    return QStringLiteral("sqlite:") + dir_.filePath(sqliteName);
  }
  QString path(const QString& name) const { return dir_.filePath(name); }

  QTemporaryDir dir_;
  QString source_;
  // Filled by freshUrl when it finds no PostgreSQL cluster; shown as the reason for a skip or a
  // failure.
  QString why_;
};

// Sixteen threads commit numbered rows without pause while the backup is taken. The restored rows
// are then checked against the times each writer noted, against gaps in its numbering and against
// the values in the source.
TEST_P(BackupTest, BackupWhileSixteenSessionsWriteHoldsExactlyWhatWasCommittedBeforeIt) {
  constexpr int kWriters = 16;
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};
  std::vector<std::vector<Written>> written(kWriters);
  std::vector<std::thread> writers;
  writers.reserve(kWriters);
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      try {
        // Each writer opens its own database object and connection, so the backup competes with
        // separate sessions.
        auto database = Database::open(source_);
        auto connection = database->acquire();
        for (int seq = 1; !stop.load(); ++seq) {
          // The clock is read before the transaction is opened and again once commit has returned.
          // Reading it any later or earlier could make a row look certain when it isn't and fail
          // the test without cause.
          Written row{seq, Clock::now(), {}};
          Transaction transaction(*connection);
          connection->execute(
              QStringLiteral("INSERT INTO OPS_ROWS (WRITER, SEQ, VAL) VALUES (:W, :S, :V)"),
              {{QStringLiteral("W"), Variant(static_cast<std::int32_t>(w)), db::FieldType::Integer},
               {QStringLiteral("S"), Variant(static_cast<std::int32_t>(seq)), db::FieldType::Integer},
               {QStringLiteral("V"), Variant(QStringLiteral("fila %1/%2 ñ").arg(w).arg(seq)), db::FieldType::String}});
          transaction.commit();
          row.committed = Clock::now();
          written[static_cast<std::size_t>(w)].push_back(row);
        }
      } catch (const std::exception&) {
        // An exception that leaves a thread's function ends the whole program, so it is only
        // counted here and asserted after the join. The count also ends the wait below, which
        // would otherwise go on forever if a writer died early.
        failures.fetch_add(1);
      }
    });
  }
  // Every writer is well under way before the backup starts and goes on after it ends.
  const auto busy = [&] {
    for (const auto& rows : written) {
      if (rows.size() < 10) return false;
    }
    return true;
  };
  while (!busy() && failures.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Clock::time_point started = Clock::now();
  const ops::BackupManifest manifest = ops::writeBackup(source_, path(QStringLiteral("during.zbk")));
  const Clock::time_point ended = Clock::now();
  // Gives the writers time to commit rows that the backup can't hold; the comparison of the two
  // sizes below depends on them.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  stop = true;
  // Join before the first assertion: a failed ASSERT returns from the test, and destroying a
  // thread that is still joinable terminates the program.
  for (auto& t : writers) t.join();
  ASSERT_EQ(failures.load(), 0);

  const QString target = freshUrl(QStringLiteral("restored.db"));
  ASSERT_FALSE(target.isEmpty()) << why_.toStdString();
  ops::restoreBackup(path(QStringLiteral("during.zbk")), target);
  const Rows restored = readRows(target);
  const Rows source = readRows(source_);
  EXPECT_GT(source.size(), restored.size()) << "the writers went on after the backup";
  // The manifest names tables in lower case, and for PostgreSQL with the schema in front, though
  // the table was created as OPS_ROWS.
  EXPECT_EQ(manifest.rowCounts.at(GetParam() == TestEngine::Postgres ? QStringLiteral("public.ops_rows")
                                                                     : QStringLiteral("ops_rows")),
            static_cast<std::int64_t>(restored.size()));

  for (int w = 0; w < kWriters; ++w) {
    SCOPED_TRACE(w);
    // A writer's rows are committed one after another, so a snapshot holds a first run of them, without gaps.
    int held = 0;
    while (restored.count({w, held + 1})) ++held;
    // Here held is the last number of the unbroken run from 1. If 1, 2, 3 and 5 were restored,
    // held would be 3 and row 5 would fail the last check, because a later commit was kept without
    // an earlier one.
    for (const Written& row : written[static_cast<std::size_t>(w)]) {
      const bool in = restored.count({w, row.sequence}) > 0;
      // Rows that overlapped the backup meet neither this condition nor the next; for them only
      // the check for gaps applies.
      if (row.committed < started) {
        EXPECT_TRUE(in) << "row " << row.sequence << " was committed before the backup";
      }
      if (row.began > ended) {
        EXPECT_FALSE(in) << "row " << row.sequence << " began after the backup";
      }
      if (in) {
        EXPECT_LE(row.sequence, held) << "row " << row.sequence << " is held past a gap";
      }
    }
  }
  std::size_t compared = 0;
  for (const auto& [key, value] : restored) {
    // Must be an ASSERT, since at() below throws when the key is missing.
    ASSERT_TRUE(source.count(key));
    EXPECT_EQ(value, source.at(key));
    ++compared;
  }
  EXPECT_EQ(compared, restored.size());
  // Every other table as it was: the schema's own rows came along.
  auto database = Database::open(target);
  auto connection = database->acquire();
  EXPECT_EQ(connection->query(QStringLiteral("SELECT MAX(NUM_VERS) FROM ZN_VERSI")).rows.at(0).at(0).toInt(),
            schemaVersion());
}

TEST_P(BackupTest, FileIsOwnerOnlyAndItsManifestDescribesTheDatabase) {
  // The folder b doesn't exist yet, so this also needs writeBackup to create it.
  const QString file = path(QStringLiteral("b/one.zbk"));
  const ops::BackupManifest written = ops::writeBackup(source_, file);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: reading and writing for the
  // owner, nothing for group and others.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Read back from the file, so the comparisons below show that what was stored matches what
  // writeBackup returned.
  const ops::BackupManifest read = ops::verifyBackup(file);
  EXPECT_EQ(read.engine, GetParam() == TestEngine::Postgres ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
  EXPECT_EQ(read.schemaVersion, schemaVersion());
  EXPECT_EQ(read.rowCounts, written.rowCounts);
  EXPECT_EQ(read.checksum, written.checksum);
  EXPECT_GE(read.rowCounts.size(), 10u);
  // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
  EXPECT_EQ(QDir(path(QStringLiteral("b"))).entryList(QDir::Files | QDir::Hidden), QStringList{"one.zbk"})
      << "no unfinished work is left behind";
}

// Flips one bit at a time in different parts of a good backup, then cuts off its last byte. Each
// damaged copy must fail both verification and restore, and the shortened one verification.
TEST_P(BackupTest, DamagedFileIsFoundByVerifyAndRefusedByRestore) {
  const QString good = path(QStringLiteral("good.zbk"));
  ops::writeBackup(source_, good);
  QFile in(good);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray bytes = in.readAll();
  // The file is two lines of text, the second being the manifest, followed by the payload. Each
  // offset is one past a newline, so manifestAt - 5 is the fourth character before the end of the
  // first line.
  const qsizetype manifestAt = bytes.indexOf('\n') + 1;
  const qsizetype payloadAt = bytes.indexOf('\n', manifestAt) + 1;
  const struct {
    const char* where;
    qsizetype offset;
  } cases[] = {{"checksum in the first line", manifestAt - 5},
               {"manifest", manifestAt + 20},
               {"start of the payload", payloadAt + 3},
               {"middle of the payload", payloadAt + (bytes.size() - payloadAt) / 2},
               {"last byte", bytes.size() - 1}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    QByteArray damaged = bytes;
    // The exclusive or inverts a single bit, so the byte is sure to differ from the original
    // whatever its value was.
    damaged[c.offset] = static_cast<char>(damaged[c.offset] ^ 0x10);
    const QString file = path(QStringLiteral("damaged%1.zbk").arg(n++));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(damaged);
    out.close();
    EXPECT_THROW(ops::verifyBackup(file), ops::BackupError);
    // The counter has already moved on, so damaged0.zbk is restored into target1.db; the numbers
    // differ but each target is still new.
    const QString target = freshUrl(QStringLiteral("target%1.db").arg(n));
    ASSERT_FALSE(target.isEmpty());
    EXPECT_THROW(ops::restoreBackup(file, target), ops::BackupError);
    if (GetParam() == TestEngine::Sqlite) {
      // A refused restore must not leave a database file behind. Only SQLite can be checked this
      // way, as a PostgreSQL target exists before the restore.
      EXPECT_FALSE(QFileInfo::exists(sqlitePathOf(target)));
    }
  }
  QByteArray cut = bytes.left(bytes.size() - 1);
  QFile out(path(QStringLiteral("cut.zbk")));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(cut);
  out.close();
  EXPECT_THROW(ops::verifyBackup(path(QStringLiteral("cut.zbk"))), ops::BackupError);
  // The untouched file still passes, so the refusals above came from the damage and not from the
  // backup itself.
  EXPECT_NO_THROW(ops::verifyBackup(good));

#ifdef ZENTIOCTL_PATH
  // The command says so too, with a failing exit code.
  QProcess verify;
  // Counting from zero, damaged2.zbk is the third case, with the damage at the start of the
  // payload. The loop above must have written it already.
  verify.start(QStringLiteral(ZENTIOCTL_PATH), {QStringLiteral("verify-backup"), path(QStringLiteral("damaged2.zbk"))});
  ASSERT_TRUE(verify.waitForFinished(60000));
  EXPECT_EQ(verify.exitCode(), 1);
  EXPECT_TRUE(verify.readAllStandardError().contains("damaged"));
#endif
}

#ifdef ZENTIOCTL_PATH
// The nightly unit's command: each run adds a file named by its time to the folder and keeps the newest two.
TEST_P(BackupTest, ZentioctlBackupIntoAFolderKeepsTheNewestCount) {
  const QString folder = path(QStringLiteral("nightly"));
  ASSERT_TRUE(QDir().mkpath(folder));
  QStringList made;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    if (run > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the names are by the second
    // The new file's name depends on the clock, so it is found by comparing the folder before and
    // after the run.
    const QStringList before = QDir(folder).entryList(QDir::Files);
    QProcess backup;
    backup.start(QStringLiteral(ZENTIOCTL_PATH),
                 {QStringLiteral("--db"), source_, QStringLiteral("backup"), QStringLiteral("--into"), folder,
                  QStringLiteral("--keep"), QStringLiteral("2")});
    ASSERT_TRUE(backup.waitForFinished(60000));
    ASSERT_EQ(backup.exitCode(), 0) << backup.readAllStandardError().toStdString();
    const QStringList after = QDir(folder).entryList(QDir::Files);
    QStringList added;
    for (const QString& name : after) {
      if (!before.contains(name)) added << name;
    }
    ASSERT_EQ(added.size(), 1) << after.join(u' ').toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^zentio-\\d{8}T\\d{6}Z\\.zbk$")).match(added.front()).hasMatch())
        << added.front().toStdString();
    made << added.front();
    // The first two runs leave one and two files, which is within the limit. Only the third makes
    // a third file and has to remove the oldest.
    EXPECT_EQ(backup.readAllStandardOutput().contains("removed old backup"), run == 2);
  }
  const QStringList kept = QDir(folder).entryList(QDir::Files, QDir::Name);
  // The digits in the names have a fixed width and run from year to second, so order by name is
  // order by time.
  EXPECT_EQ(kept, (QStringList{made[1], made[2]}));
  for (const QString& name : kept) EXPECT_NO_THROW(ops::verifyBackup(QDir(folder).filePath(name)));
}
#endif

// Three reasons to refuse a restore, each with a backup that was written without error: a target
// with content, a target of the other engine, and a schema version above this program's.
TEST_P(BackupTest, RestoreRefusesADatabaseInUseAnotherEngineAndANewerSchema) {
  const QString file = path(QStringLiteral("one.zbk"));
  ops::writeBackup(source_, file);
  // The source is its own target here: even a database with the same content counts as occupied.
  EXPECT_THROW(ops::restoreBackup(file, source_), ops::BackupError) << "the target is not empty";
  const QString otherEngine = GetParam() == TestEngine::Sqlite
                                  ? QStringLiteral("postgresql://nobody@127.0.0.1:1/x")
                                  : QStringLiteral("sqlite:") + path(QStringLiteral("x.db"));
  EXPECT_THROW(ops::restoreBackup(file, otherEngine), ops::BackupError);

  // A database a newer program migrated: its backup is taken, but no older program restores it.
  auto database = Database::open(source_);
  auto connection = database->acquire();
  // Adding one version row is enough to make the database look newer; no table is changed.
  connection->execute(
      QStringLiteral("INSERT INTO ZN_VERSI (NUM_VERS, FEC_APLI) VALUES (:V, CURRENT_TIMESTAMP)"),
      {{QStringLiteral("V"), Variant(static_cast<std::int32_t>(schemaVersion() + 1)), db::FieldType::Integer}});
  const QString newer = path(QStringLiteral("newer.zbk"));
  ops::writeBackup(source_, newer);
  // Verification already refuses the file, so an operator learns of it before attempting a
  // restore.
  EXPECT_THROW(ops::verifyBackup(newer), ops::BackupError);
  const QString target = freshUrl(QStringLiteral("newer.db"));
  EXPECT_THROW(ops::restoreBackup(newer, target), ops::BackupError);
}

// Runs each test once per engine; without a cluster the PostgreSQL runs are skipped in SetUp.
INSTANTIATE_TEST_SUITE_P(Engines, BackupTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& param) { return engineName(param.param); });

// Pruning goes by file time and not by engine, so one SQLite database is enough and the engine
// parameter isn't needed.
TEST(BackupPruning, KeepsTheNewestBackupsAndNothingElseIsTouched) {
  setLogEnabled(false);
  QTemporaryDir dir;
  const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("db/zentio.db"));
  {
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(dir.filePath(QStringLiteral("db")));
    auto database = Database::open(url);
    auto connection = database->acquire();
    migrate(*connection, database->kind());
  }
  const QString folder = dir.filePath(QStringLiteral("backups"));
  QStringList files;
  const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-10);
  for (int i = 0; i < 4; ++i) {
    files << folder + QStringLiteral("/zentio-%1.zbk").arg(i);
    ops::writeBackup(url, files.back());
    QFile f(files.back());
    // Qt can set a file's time only while the file is open.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The four backups are written almost at once, so their ages are set by hand, a day apart: the
    // first is ten days old and the last seven.
    ASSERT_TRUE(f.setFileTime(base.addDays(i), QFileDevice::FileModificationTime));
  }
  // This file is newer than the backups. If it counted as one of the two to keep, files[2] would
  // be removed and the check below would fail.
  QFile notes(folder + QStringLiteral("/notas.txt"));
  ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
  notes.write("no es una copia\n");
  notes.close();

  const QStringList removed = ops::pruneBackups(folder, 2);
  // The removed files are reported from the newer to the older.
  EXPECT_EQ(removed, (QStringList{files[1], files[0]}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(QFileInfo::exists(files[i]), i >= 2) << i;
  EXPECT_TRUE(QFileInfo::exists(notes.fileName()));
  setLogEnabled(true);
}

}  // namespace
}  // namespace zentio::server::testing
