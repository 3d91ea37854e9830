#pragma once

// Backups of a running installation. A backup file is
//
//   ZENTIO-BACKUP 1 <sha256 of everything after this line, hex>\n
//   <manifest: one line of JSON>\n
//   <payload: the SQLite database file, or pg_dump's custom format>
//
// so any changed byte after the first line, and any change of the first line's checksum, is found before a
// restore reads the payload. Files are written owner-only (0600) and appear under their name only when complete.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <stdexcept>

namespace zentio::server::ops {

class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct BackupManifest {
  QString engine;  // "sqlite" or "postgresql"
  int schemaVersion = 0;
  QDateTime createdAt;                        // UTC, when the backup's snapshot was taken
  std::map<QString, std::int64_t> rowCounts;  // table (lower case, schema-qualified on PostgreSQL) -> rows
  std::int64_t payloadSize = 0;
  QString checksum;  // hex SHA-256, as in the file's first line
};

// Copies the database at `databaseUrl` ("sqlite:PATH" or "postgresql://...") into `file` while it is in use: the
// copy holds exactly what was committed when its snapshot began. A password in a PostgreSQL URL reaches pg_dump
// only through its environment.
BackupManifest writeBackup(const QString& databaseUrl, const QString& file);

// Reads a backup file whole and checks its checksum, format and schema version. Throws BackupError.
BackupManifest verifyBackup(const QString& file);

// Restores a verified backup into an empty database of the backup's engine (a SQLite file that does not exist or
// holds no table). The restored row counts are checked against the manifest. Throws BackupError.
void restoreBackup(const QString& file, const QString& databaseUrl);

// Deletes the oldest backup files in `folder` (only files that are backups, by their first line) so that `keep`
// remain. Returns the deleted paths.
QStringList pruneBackups(const QString& folder, int keep);

}  // namespace zentio::server::ops
