/*
 * Writes, checks, restores and prunes backup files, each holding one database. writeBackup copies
 * a consistent state of a SQLite or PostgreSQL database into a part file, and package joins a
 * header line, a JSON manifest line and that payload into the final file. restoreBackup first lets
 * openBackup check the whole file, then unpacks the payload, loads it only into an empty database
 * and compares the row counts with the manifest. Failures leave as BackupError through fail, while
 * the handle and part-file classes clean up. The public functions that hash start libsodium first.
 */
#include "ops/backup.h"

#include "engines/log.h"
#include "ops/data_layout.h"
#include "schema/migrations.h"
#include "schema/pg_security.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <fcntl.h>
#include <libpq-fe.h>
#include <sodium.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace zentio::server::ops {

namespace {

// The first word of every backup file and the test for one. Changing it, or the format number
// below, makes openBackup refuse the files already written.
constexpr const char* kMagic = "ZENTIO-BACKUP";
constexpr int kFormat = 1;
// Upper bound of 4 MiB for the manifest line. A longer line is read without its newline, and
// openBackup then refuses it as cut short.
constexpr qint64 kMaxManifest = 4 << 20;
// Payloads are hashed and copied in pieces of 1 MiB, so memory use does not grow with the
// database.
constexpr qint64 kChunk = 1 << 20;

[[noreturn]] void fail(const QString& message) {
  throw BackupError(message.toStdString());
}

// Two lowercase digits per byte: a 32-byte SHA-256 digest becomes 64 characters.
QString hex(const unsigned char* data, std::size_t size) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).toHex());
}

// A file that exists only while work on it is unfinished: removed unless released.
class PartFile {
 public:
  // O_EXCL refuses a path that already exists, and mode 0600 keeps the database contents readable
  // by the owner alone. If creation fails the constructor throws, so the destructor does not run
  // and a file that was already there stays. The descriptor is closed at once; later steps open
  // the file again by its path.
  explicit PartFile(QString path) : path_(std::move(path)) {
    const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) fail(QStringLiteral("Cannot create %1: %2").arg(path_, QString::fromLocal8Bit(strerror(errno))));
    ::close(fd);
  }
  ~PartFile() {
    if (!path_.isEmpty()) QFile::remove(path_);
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  const QString& path() const { return path_; }
  // The rename replaces an existing target in one step, so readers see the old file or the
  // complete new one. Clearing the path afterwards disarms the destructor; after a failed rename
  // the path is kept and the part file is removed.
  void moveTo(const QString& target) {
    if (::rename(QFile::encodeName(path_).constData(), QFile::encodeName(target).constData()) != 0) {
      fail(QStringLiteral("Cannot write %1: %2").arg(target, QString::fromLocal8Bit(strerror(errno))));
    }
    path_.clear();
  }

 private:
  QString path_;
};

// For "/data/a.bak" in process 42 this gives "/data/.a.bak.part-42". Staying in the target's
// folder keeps moveTo's rename within one file system, the leading dot is what pruneBackups skips,
// and the process number keeps parallel processes apart.
QString partPathFor(const QString& target) {
  const QFileInfo info(target);
  return info.absolutePath() + QStringLiteral("/.") + info.fileName() +
         QStringLiteral(".part-%1").arg(QCoreApplication::applicationPid());
}

// --- SQLite ---------------------------------------------------------------------------------------------------

struct SqliteHandle {
  sqlite3* db = nullptr;
  ~SqliteHandle() {
    if (db) sqlite3_close_v2(db);
  }
};

// SQLite usually hands out a connection even when opening fails. It carries the error text read
// here, and the caller's SqliteHandle closes it when fail throws.
void openSqlite(SqliteHandle& handle, const QString& path, int flags) {
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle.db, flags, nullptr) != SQLITE_OK) {
    fail(QStringLiteral("Cannot open %1: %2").arg(path, QString::fromUtf8(sqlite3_errmsg(handle.db))));
  }
  // Statements wait up to ten seconds for another connection's lock before they report it as busy.
  sqlite3_busy_timeout(handle.db, 10000);
  sqlite3_extended_result_codes(handle.db, 1);
}

void sqliteExec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // The text is copied before it is freed, and freed before fail throws, which would otherwise
    // leak it.
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    fail(message);
  }
}

std::vector<std::vector<QString>> sqliteRows(sqlite3* db, const QString& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
    fail(QString::fromUtf8(sqlite3_errmsg(db)));
  }
  std::vector<std::vector<QString>> rows;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    std::vector<QString> row;
    row.reserve(static_cast<std::size_t>(sqlite3_column_count(statement)));
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      row.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i))));
    }
    rows.push_back(std::move(row));
  }
  // The loop ends on completion or on an error. Finalizing first frees the statement in both
  // cases, and the connection still holds the error text afterwards.
  sqlite3_finalize(statement);
  if (rc != SQLITE_DONE) fail(QString::fromUtf8(sqlite3_errmsg(db)));
  return rows;
}

// Table names cannot be bound as parameters, so they are quoted into the SQL: a"b becomes "a""b".
QString quotedIdentifier(const QString& name) {
  QString quoted = name;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// Fills in the row counts and the schema version. Table names become lowercase keys, so that the
// counts taken at backup and at restore meet under the same name.
void readSqliteContents(sqlite3* db, BackupManifest& manifest) {
  const auto tables =
      sqliteRows(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
                                    "ORDER BY name"));
  for (const auto& table : tables) {
    const auto count = sqliteRows(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(quotedIdentifier(table[0])));
    manifest.rowCounts[table[0].toLower()] = count.front().front().toLongLong();
  }
  const bool versioned = std::any_of(tables.begin(), tables.end(),
                                     [](const auto& t) { return t[0].compare(u"ZN_VERSI", Qt::CaseInsensitive) == 0; });
  if (versioned) {
    // A version table without rows gives 0, which writeBackup refuses as a database without a
    // schema.
    const auto version = sqliteRows(db, QStringLiteral("SELECT COALESCE(MAX(NUM_VERS), 0) FROM ZN_VERSI"));
    manifest.schemaVersion = version.front().front().toInt();
  }
}

void snapshotSqlite(const QString& source, const QString& target, BackupManifest& manifest) {
  if (!QFileInfo::exists(source)) fail(QStringLiteral("There is no database at %1").arg(source));
  SqliteHandle from;
  openSqlite(from, source, SQLITE_OPEN_READONLY);
  SqliteHandle to;
  // The target needs no create flag: the caller's PartFile has already made it as an empty file.
  openSqlite(to, target, SQLITE_OPEN_READWRITE);
  // One step copies every page inside one read transaction of the source: the copy is the database as committed
  // when that transaction began, whatever writers do meanwhile.
  for (int attempt = 0;; ++attempt) {
    // Each attempt needs a fresh backup object, since finishing releases the one before. The time
    // is set again as well, so the manifest keeps that of the attempt that succeeded.
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) fail(QString::fromUtf8(sqlite3_errmsg(to.db)));
    manifest.createdAt = QDateTime::currentDateTimeUtc();
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE) break;
    // The low byte is the primary result code: the extended code 261, a variant of busy, masks to
    // 5, which is SQLITE_BUSY. Other errors would not pass with waiting and end the backup at
    // once.
    if ((rc & 0xff) != SQLITE_BUSY && (rc & 0xff) != SQLITE_LOCKED) {
      fail(QStringLiteral("The database copy failed: %1").arg(QString::fromUtf8(sqlite3_errstr(rc))));
    }
    // Attempts run from 0 to 100, so there are up to 101 tries with 100 pauses of 100 ms between
    // them: ten seconds, besides the time SQLite itself waits for locks.
    if (attempt >= 100) fail(QStringLiteral("The database stayed locked: no backup was taken"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The payload stands alone: no write-ahead log beside it.
  sqliteExec(to.db, "PRAGMA journal_mode = DELETE");
  // The rows are counted in the copy, not in the source, so the counts describe the payload even
  // if writers have changed the source since.
  readSqliteContents(to.db, manifest);
}

// --- PostgreSQL ---------------------------------------------------------------------------------------------------

// The URL without its password, and the environment that gives the password to libpq's programs.
struct PgTarget {
  QString url;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

// The cleaned URL goes onto the command lines of pg_dump and pg_restore, which other processes can
// list; hence the password travels in the environment. It is percent-decoded on the way: p%40ss in
// the URL becomes p@ss.
PgTarget pgTarget(const QString& databaseUrl) {
  QUrl url(databaseUrl);
  PgTarget target;
  if (!url.password().isEmpty()) {
    target.environment.insert(QStringLiteral("PGPASSWORD"), url.password());
    url.setPassword(QString());
  }
  target.url = url.toString();
  return target;
}

struct PgHandle {
  PGconn* conn = nullptr;
  // libpq returns a connection object even for a failed attempt, and it must be released. The
  // destructor does not run when a constructor throws, so that happens here, after the message has
  // been copied out of it.
  explicit PgHandle(const QString& url) {
    conn = PQconnectdb(url.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
      const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
      PQfinish(conn);
      conn = nullptr;
      fail(QStringLiteral("Cannot connect to PostgreSQL: %1").arg(message));
    }
    // Without a receiver of its own, libpq prints server notices to standard error.
    PQsetNoticeReceiver(
        conn, [](void*, const PGresult*) {}, nullptr);
  }
  ~PgHandle() {
    if (conn) PQfinish(conn);
  }
  PgHandle(const PgHandle&) = delete;
  PgHandle& operator=(const PgHandle&) = delete;

  // Runs one statement and returns its values as text, NULL as an empty string. Commands such as
  // BEGIN and COMMIT also count as success and give no rows.
  std::vector<std::vector<QString>> rows(const QString& sql) {
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(res);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
      const QString message = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
      PQclear(res);
      fail(message);
    }
    std::vector<std::vector<QString>> result;
    for (int r = 0; r < PQntuples(res); ++r) {
      std::vector<QString> row;
      row.reserve(static_cast<std::size_t>(PQnfields(res)));
      for (int c = 0; c < PQnfields(res); ++c) row.push_back(QString::fromUtf8(PQgetvalue(res, r, c)));
      result.push_back(std::move(row));
    }
    PQclear(res);
    return result;
  }
};

// The first column is quoted for use in SQL, the second is the lowercase key of the row counts:
// table Foo in schema public gives public."Foo" and public.foo. Ordinary and partitioned tables
// are listed, without the system and temporary schemas.
const char* const kPgUserTables =
    "SELECT quote_ident(n.nspname) || '.' || quote_ident(c.relname), lower(n.nspname || '.' || c.relname) "
    "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
    "WHERE c.relkind IN ('r', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
    "AND n.nspname NOT LIKE 'pg_toast%' AND n.nspname NOT LIKE 'pg_temp%' ORDER BY 2";

void readPgContents(PgHandle& pg, BackupManifest& manifest) {
  for (const auto& table : pg.rows(QString::fromLatin1(kPgUserTables))) {
    manifest.rowCounts[table[1]] =
        pg.rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table[0])).front()[0].toLongLong();
  }
  // This one string is both a key in the counts, which are lowercase, and an unquoted table name
  // in the query below.
  const QString versions = QStringLiteral("%1.zn_versi").arg(QLatin1String(kPgServerSchema));
  if (manifest.rowCounts.count(versions)) {
    manifest.schemaVersion =
        pg.rows(QStringLiteral("SELECT COALESCE(MAX(num_vers), 0) FROM %1").arg(versions)).front()[0].toInt();
  }
}

// Runs a program to its end, without a time limit because a dump may take long, and returns its
// standard output. The arguments go to it as a list without a shell, so paths with spaces need no
// quoting. A crash or an exit code other than 0 throws with the program's error output.
QString runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  if (!process.waitForStarted()) fail(QStringLiteral("Cannot run %1: %2").arg(program, process.errorString()));
  process.waitForFinished(-1);
  const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    fail(QStringLiteral("%1 failed: %2").arg(program, errors));
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

void dumpPostgres(const QString& databaseUrl, const QString& target, BackupManifest& manifest) {
  const PgTarget pgt = pgTarget(databaseUrl);
  PgHandle pg(databaseUrl);
  // The counts and pg_dump read one exported snapshot: the rows committed when this transaction began.
  pg.rows(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
  const QString snapshot = pg.rows(QStringLiteral("SELECT pg_export_snapshot()")).front()[0];
  manifest.createdAt = QDateTime::currentDateTimeUtc();
  readPgContents(pg, manifest);
  runTool(QStringLiteral("pg_dump"),
          {QStringLiteral("--format=custom"), QStringLiteral("--snapshot=") + snapshot,
           QStringLiteral("--file=") + target, QStringLiteral("--dbname=") + pgt.url},
          pgt.environment);
  // The transaction has to stay open until pg_dump has ended: an exported snapshot can be imported
  // only while the transaction that exported it is still running.
  pg.rows(QStringLiteral("COMMIT"));
}

void restorePostgres(const QString& payload, const QString& databaseUrl) {
  const PgTarget pgt = pgTarget(databaseUrl);
  {
    // One table outside the system schemas is enough to refuse, even if it has no rows. Schemas
    // without tables are accepted, as an initialised target may have them.
    PgHandle pg(databaseUrl);
    if (!pg.rows(QString::fromLatin1(kPgUserTables)).empty()) {
      fail(QStringLiteral("The database is not empty: a backup is restored only into an empty database"));
    }
  }
  // What zentioctl init --admin-url set up in the target as an administrator stays as it is: the schemas it made
  // (the server's own) with their rights, and the rights on the engine's own functions.
  PgHandle pg(databaseUrl);
  const auto schemas = pg.rows(QStringLiteral("SELECT nspname FROM pg_namespace"));
  auto existing = [&](const QString& name) {
    return std::any_of(schemas.begin(), schemas.end(), [&](const auto& s) { return s[0] == name; });
  };
  // pg_restore first lists the archive's entries. The loop drops some of them, and the second run
  // restores only what is left in the list.
  const QString list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), payload}, pgt.environment);
  QStringList kept;
  for (const QString& line : list.split(u'\n')) {
    // "<id>; <oid> <oid> <kind> <schema or -> <name> ... <owner>"
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    // Six words make the indexes up to 5 valid; lines starting with a semicolon are comments and
    // are kept.
    const bool entry = words.size() >= 6 && !line.startsWith(u';');
    // In "5; 2615 2200 SCHEMA - app owner" the name is word 5; in "9; 0 0 ACL - SCHEMA app owner"
    // it is word 6. Both are dropped if app exists in the target, since creating it again would
    // fail the restore. A schema the target lacks stays in the list.
    const bool schemaItself = entry && (words[3] == u"SCHEMA" || (words[3] == u"ACL" && words[5] == u"SCHEMA")) &&
                              existing(words[3] == u"SCHEMA" ? words[5] : words.value(6));
    const bool engineRights = entry && words[3] == u"ACL" && words[4] == u"pg_catalog";
    if (!schemaItself && !engineRights) kept << line;
  }
  PartFile listFile(partPathFor(payload + QStringLiteral(".list")));
  {
    // The inner block closes the file, and so flushes it, before pg_restore reads it.
    QFile out(listFile.path());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(out.errorString());
    out.write(kept.join(u'\n').toUtf8());
  }
  // The whole load is one transaction, so a failing entry leaves the target as it was. Without
  // owners, the objects belong to the user who connects, and the roles of the source database need
  // not exist.
  runTool(QStringLiteral("pg_restore"),
          {QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"), QStringLiteral("--no-owner"),
           QStringLiteral("--use-list=") + listFile.path(), QStringLiteral("--dbname=") + pgt.url, payload},
          pgt.environment);
}

// --- The file ---------------------------------------------------------------------------------------------------

QByteArray manifestJson(const BackupManifest& manifest) {
  QJsonObject counts;
  for (const auto& [table, rows] : manifest.rowCounts) counts.insert(table, static_cast<qint64>(rows));
  QJsonObject object{{QStringLiteral("format"), kFormat},
                     {QStringLiteral("engine"), manifest.engine},
                     {QStringLiteral("schemaVersion"), manifest.schemaVersion},
                     {QStringLiteral("createdAt"), manifest.createdAt.toString(Qt::ISODateWithMs)},
                     {QStringLiteral("payloadSize"), static_cast<qint64>(manifest.payloadSize)},
                     {QStringLiteral("rowCounts"), counts}};
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Reads the payload twice. The checksum stands in the first line, ahead of the data it covers, so
// one pass computes it and a second one copies; the payload must not change in between. The hash
// covers the manifest line with its newline and then the payload, but not the header line.
void package(const QString& payloadPath, BackupManifest& manifest, const QString& file) {
  QFile payload(payloadPath);
  if (!payload.open(QIODevice::ReadOnly)) fail(payload.errorString());
  // The size has to be set before the manifest is turned into text, because openBackup compares it
  // with the bytes that follow the manifest.
  manifest.payloadSize = payload.size();
  const QByteArray manifestLine = manifestJson(manifest) + '\n';
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(manifestLine.constData()),
                            static_cast<unsigned long long>(manifestLine.size()));
  while (!payload.atEnd()) {
    const QByteArray chunk = payload.read(kChunk);
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()),
                              static_cast<unsigned long long>(chunk.size()));
  }
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  manifest.checksum = hex(digest.data(), digest.size());

  PartFile part(partPathFor(file));
  QFile out(part.path());
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(out.errorString());
  bool ok =
      out.write(
          QStringLiteral("%1 %2 %3\n").arg(QLatin1String(kMagic)).arg(kFormat).arg(manifest.checksum).toLatin1()) > 0;
  ok = ok && out.write(manifestLine) == manifestLine.size();
  payload.seek(0);
  while (ok && !payload.atEnd()) {
    const QByteArray chunk = payload.read(kChunk);
    ok = out.write(chunk) == chunk.size();
  }
  // flush empties Qt's buffer and fsync brings the data to disk before the rename, so that a crash
  // cannot leave the final name on a file whose contents were never written.
  ok = ok && out.flush() && ::fsync(out.handle()) == 0;
  out.close();
  if (!ok) fail(QStringLiteral("Cannot write %1: %2").arg(file, out.errorString()));
  part.moveTo(file);
}

// payloadOffset is the position of the first byte after the manifest's newline.
struct OpenedBackup {
  BackupManifest manifest;
  qint64 payloadOffset = 0;
};

// Looks only at the first word, not at the format or the checksum. That is enough for pruneBackups
// to leave other files in the folder alone, without reading each backup in full.
bool hasBackupHeader(const QString& path) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) return false;
  return in.readLine(64).startsWith(QByteArray(kMagic) + ' ');
}

// Checks the file from the outside in: header, complete manifest line, checksum over everything
// after the header, and only then the manifest's values. The returned offset tells extractPayload
// where to start.
OpenedBackup openBackup(const QString& path) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) fail(QStringLiteral("Cannot read %1: %2").arg(path, in.errorString()));
  // A header of this format has 81 bytes: 13 for the first word, a space, the digit, a space, 64
  // for the checksum and the newline. 256 therefore leaves room and still limits what is read from
  // a file of another kind.
  const QList<QByteArray> header = in.readLine(256).trimmed().split(' ');
  if (header.size() != 3 || header[0] != kMagic) fail(QStringLiteral("%1 is not a backup file").arg(path));
  if (header[1] != QByteArray::number(kFormat)) {
    fail(QStringLiteral("%1 is a backup of an unknown format (%2)").arg(path, QString::fromLatin1(header[1])));
  }
  const QByteArray manifestLine = in.readLine(kMaxManifest);
  if (!manifestLine.endsWith('\n')) fail(QStringLiteral("%1 is damaged: its manifest is cut short").arg(path));

  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(manifestLine.constData()),
                            static_cast<unsigned long long>(manifestLine.size()));
  OpenedBackup opened;
  // The position must be taken now, before the hashing loop moves it. With an 81-byte header and a
  // manifest line of 200 bytes it is 281.
  opened.payloadOffset = in.pos();
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    // A failed read gives an empty chunk without reaching the end, so without this test the loop
    // could go on forever.
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) fail(in.errorString());
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()),
                              static_cast<unsigned long long>(chunk.size()));
  }
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  if (hex(digest.data(), digest.size()).toLatin1() != header[2]) {
    fail(QStringLiteral("%1 is damaged: its checksum does not match its contents").arg(path));
  }

  QJsonParseError error{};
  const QJsonObject object = QJsonDocument::fromJson(manifestLine, &error).object();
  if (error.error != QJsonParseError::NoError) fail(QStringLiteral("%1 has an unreadable manifest").arg(path));
  BackupManifest& m = opened.manifest;
  m.engine = object.value(u"engine").toString();
  m.schemaVersion = object.value(u"schemaVersion").toInt();
  m.createdAt = QDateTime::fromString(object.value(u"createdAt").toString(), Qt::ISODateWithMs);
  // A missing size becomes -1, which no real payload can have, so the size check below refuses it.
  m.payloadSize = object.value(u"payloadSize").toInteger(-1);
  m.checksum = QString::fromLatin1(header[2]);
  const QJsonObject counts = object.value(u"rowCounts").toObject();
  for (auto it = counts.begin(); it != counts.end(); ++it) m.rowCounts[it.key()] = it.value().toInteger();
  if (m.engine != u"sqlite" && m.engine != u"postgresql") fail(QStringLiteral("%1 names an unknown engine").arg(path));
  if (m.payloadSize != in.size() - opened.payloadOffset)
    fail(QStringLiteral("%1 is damaged: its size is wrong").arg(path));
  // A manifest without a version reads as 0 and is refused. So is a version newer than this
  // program's own, while older ones are accepted.
  if (m.schemaVersion < 1 || m.schemaVersion > schemaVersion()) {
    fail(QStringLiteral("%1 holds schema version %2; this program knows versions 1 to %3")
             .arg(path)
             .arg(m.schemaVersion)
             .arg(schemaVersion()));
  }
  return opened;
}

void extractPayload(const QString& file, qint64 offset, const QString& target) {
  QFile in(file);
  QFile out(target);
  if (!in.open(QIODevice::ReadOnly) || !in.seek(offset)) fail(in.errorString());
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(out.errorString());
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kChunk);
    if (out.write(chunk) != chunk.size()) fail(out.errorString());
  }
  // The data reaches the disk before restoreBackup renames an unpacked SQLite file into place.
  if (!out.flush() || ::fsync(out.handle()) != 0) fail(out.errorString());
}

// Every table of the backup must exist in the restored database with the same number of rows;
// further tables there are not compared. In the message, -1 rows means that the table is missing.
void checkCounts(const BackupManifest& expected, const BackupManifest& restored) {
  for (const auto& [table, rows] : expected.rowCounts) {
    const auto it = restored.rowCounts.find(table);
    if (it == restored.rowCounts.end() || it->second != rows) {
      fail(QStringLiteral("The restored table %1 holds %2 rows where the backup holds %3")
               .arg(table)
               .arg(it == restored.rowCounts.end() ? -1 : it->second)
               .arg(rows));
    }
  }
}

}  // namespace

BackupManifest writeBackup(const QString& databaseUrl, const QString& file) {
  if (sodium_init() < 0) fail(QStringLiteral("libsodium did not start"));
  BackupManifest manifest;
  const QString folder = QFileInfo(file).absolutePath();
  if (!QDir().mkpath(folder)) fail(QStringLiteral("Cannot create the folder %1").arg(folder));
  // The payload lies beside the backup until this function returns, so for a while the folder
  // needs room for it twice: once here and once inside the packaged file.
  PartFile payload(partPathFor(file + QStringLiteral(".payload")));
  // An empty path means that the URL does not name a SQLite database.
  const QString sqlitePath = sqlitePathOf(databaseUrl);
  if (!sqlitePath.isEmpty()) {
    manifest.engine = QStringLiteral("sqlite");
    snapshotSqlite(sqlitePath, payload.path(), manifest);
  } else if (databaseUrl.startsWith(u"postgres")) {
    manifest.engine = QStringLiteral("postgresql");
    dumpPostgres(databaseUrl, payload.path(), manifest);
  } else {
    fail(QStringLiteral("Unknown database URL: use sqlite:PATH or postgresql://..."));
  }
  // openBackup refuses versions below 1, so such a file could never be restored. Stopping before
  // package also leaves an older backup under the same name untouched.
  if (manifest.schemaVersion < 1) fail(QStringLiteral("The database has no schema yet: nothing to back up"));
  package(payload.path(), manifest, file);
  logEvent("backup_written", {{"file", file},
                              {"engine", manifest.engine},
                              {"schema", QString::number(manifest.schemaVersion)},
                              {"bytes", QString::number(manifest.payloadSize)}});
  return manifest;
}

// Reads the whole file for the checksum but does not open the payload as a database.
BackupManifest verifyBackup(const QString& file) {
  if (sodium_init() < 0) fail(QStringLiteral("libsodium did not start"));
  return openBackup(file).manifest;
}

// Restores only into a database without tables, and only from a file that passed openBackup.
// SQLite payloads are checked in a part file before they take the target's name; PostgreSQL
// payloads are loaded by pg_restore and counted afterwards.
void restoreBackup(const QString& file, const QString& databaseUrl) {
  if (sodium_init() < 0) fail(QStringLiteral("libsodium did not start"));
  const OpenedBackup opened = openBackup(file);
  const QString sqlitePath = sqlitePathOf(databaseUrl);
  // A URL without a SQLite path is taken as PostgreSQL here; one that is neither fails when the
  // connection is opened.
  const QString engine = sqlitePath.isEmpty() ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
  if (opened.manifest.engine != engine) {
    fail(QStringLiteral("%1 is a backup of a %2 database, not of %3").arg(file, opened.manifest.engine, engine));
  }
  BackupManifest restored;
  if (engine == u"sqlite") {
    // A companion such as a write-ahead log belongs to the database file it was written for. Left
    // beside the restored file, it could be applied to the wrong contents.
    for (const QString& companion : sqliteFilesOf(sqlitePath)) {
      if (companion != sqlitePath && QFileInfo::exists(companion)) {
        fail(QStringLiteral("%1 is in use or was not closed cleanly: nothing was restored").arg(sqlitePath));
      }
    }
    // A file without tables counts as empty, and the rename below replaces it.
    if (QFileInfo::exists(sqlitePath)) {
      SqliteHandle existing;
      openSqlite(existing, sqlitePath, SQLITE_OPEN_READONLY);
      if (!sqliteRows(existing.db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")).empty()) {
        fail(QStringLiteral("%1 is not empty: a backup is restored only into an empty database").arg(sqlitePath));
      }
    }
    QDir().mkpath(QFileInfo(sqlitePath).absolutePath());
    PartFile part(partPathFor(sqlitePath));
    extractPayload(file, opened.payloadOffset, part.path());
    {
      // The block closes the copy before it is renamed. Until that rename nothing has changed at
      // the target path, so a failed check only removes the part file.
      SqliteHandle copy;
      openSqlite(copy, part.path(), SQLITE_OPEN_READONLY);
      // A sound database gives a single row reading "ok"; otherwise the rows describe the damage.
      if (sqliteRows(copy.db, QStringLiteral("PRAGMA integrity_check")).front().front() != u"ok") {
        fail(QStringLiteral("%1 holds a damaged database: nothing was restored").arg(file));
      }
      readSqliteContents(copy.db, restored);
    }
    checkCounts(opened.manifest, restored);
    part.moveTo(sqlitePath);
  } else {
    // The dump is unpacked beside the backup file, so that folder must be writable during a
    // restore.
    PartFile part(partPathFor(file + QStringLiteral(".dump")));
    extractPayload(file, opened.payloadOffset, part.path());
    restorePostgres(part.path(), databaseUrl);
    // A new connection counts what pg_restore has committed, so this check comes after the load,
    // not before it as for SQLite.
    PgHandle pg(databaseUrl);
    readPgContents(pg, restored);
    checkCounts(opened.manifest, restored);
  }
  logEvent("backup_restored", {{"file", file}, {"engine", engine}});
}

// Keeps the newest backups by modification time and returns the paths of those it removed.
// Subfolders, symbolic links and files without the backup header are left alone.
QStringList pruneBackups(const QString& folder, int keep) {
  struct Found {
    QString path;
    QDateTime modified;
  };
  std::vector<Found> found;
  const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
  for (const QFileInfo& entry : entries) {
    if (entry.fileName().startsWith(u'.')) continue;  // unfinished work of a running backup
    if (hasBackupHeader(entry.absoluteFilePath())) found.push_back({entry.absoluteFilePath(), entry.lastModified()});
  }
  // Newest first; equal times are ordered by path, so the choice does not depend on the order of
  // the folder listing.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.modified != b.modified ? a.modified > b.modified : a.path > b.path;
  });
  QStringList removed;
  // With five backups and keep at 3, indexes 3 and 4 are removed. A negative keep counts as 0 and
  // removes them all. A file that cannot be removed is left out of the result and does not stop
  // the others.
  for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < found.size(); ++i) {
    if (QFile::remove(found[i].path)) removed << found[i].path;
  }
  return removed;
}

}  // namespace zentio::server::ops
