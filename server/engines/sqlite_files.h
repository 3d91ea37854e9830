#pragma once

// The files of an SQLite database as the server keeps them: owner-only, with the engine's companions beside them.

#include <QString>
#include <QStringList>

namespace zentio::server {

// The files SQLite keeps for a database: the file itself, its -wal, -shm and -journal.
QStringList sqliteFilesOf(const QString& databasePath);

// Creates the SQLite file (and its folder when missing) owner-only before the engine opens it: SQLite gives its
// companions the file's mode. An existing file is never opened here, since closing any descriptor of it would drop
// the engine's locks in this process.
void restrictSqliteFiles(const QString& databasePath);

// The path of a "sqlite:PATH" URL; empty for any other URL.
QString sqlitePathOf(const QString& databaseUrl);

}  // namespace zentio::server
