#pragma once

// The server's data folder. The database and the files the server hands out (logos, photos, programs) live in
// separate folders under it, so no path a client names can reach the database:
//
//   <data-dir>/db/zentio.db   the embedded SQLite database (and its -wal, -shm, -journal companions)
//   <data-dir>/files/         what GetFile and ValidarImagen serve
//
// Everything is created for the server's user alone (folders 0700, database files 0600).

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

// The files SQLite keeps for a database: the file itself, its -wal, -shm and -journal.
QStringList sqliteFilesOf(const QString& databasePath);

// Creates the SQLite file (and its folder when missing) owner-only before the engine opens it: SQLite gives its
// companions the file's mode. An existing file is never opened here, since closing any descriptor of it would drop
// the engine's locks in this process.
void restrictSqliteFiles(const QString& databasePath);

// The path of a "sqlite:PATH" URL; empty for any other URL.
QString sqlitePathOf(const QString& databaseUrl);

}  // namespace zentio::server
