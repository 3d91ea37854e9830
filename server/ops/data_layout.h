#pragma once

// The server's data folder. The database and the files the server hands out (logos, photos, programs) live in
// separate folders under it, so no path a client names can reach the database:
//
//   <data-dir>/db/zentio.db   the embedded SQLite database (and its -wal, -shm, -journal companions)
//   <data-dir>/files/         what GetFile and ValidarImagen serve
//
// Everything is created for the server's user alone (folders 0700, database files 0600).

#include "engines/sqlite_files.h"

#include <QString>
#include <QStringList>

namespace zentio::server {

struct DataLayout {
  QString root;
  QString databaseDir;
  QString filesDir;
  QString defaultDatabase;  // <root>/db/zentio.db
  QString defaultDatabaseUrl() const { return QStringLiteral("sqlite:") + defaultDatabase; }

  explicit DataLayout(const QString& dataDir);
};

// Creates the folders owner-only and brings an installation of the earlier layout (database and served files side
// by side in the data folder) into this one: the served files move into files/ (leaving a link at each old place,
// since settings keep absolute paths) and, when the server uses its
// default database, the old <root>/zentio.db with its companions moves into db/. Each move is logged. A database
// named explicitly (sqlitePath, empty for PostgreSQL) stays where it is and is never moved among the served files.
// Throws std::runtime_error when a folder cannot be made or that database would lie inside files/.
void prepareDataFolder(const DataLayout& layout, bool defaultDatabase, const QString& sqlitePath);

}  // namespace zentio::server
