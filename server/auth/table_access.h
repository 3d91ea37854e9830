#pragma once

// Which tables a client's statements may reach: the one list of the server's table rights. Every client statement
// runs under a policy built from these lists (core/client_policy.h), which the engine itself enforces.

#include <QSet>
#include <QString>

namespace zentio::server {

// The suite's tables: what a client statement may read. The server's own tables (password hashes, sessions,
// grants, settings, the schema version) are never among them, nor the engines' catalogues.
const QSet<QString>& clientReadTables();

// The tables that the general provider "DtsPTemporal" and group statements may change for `program`: the change
// log, the notes, the report, document and graph definitions, and the program's own table. Providers with a
// table of their own write only that table.
QSet<QString> programWriteTables(const QString& program);

}  // namespace zentio::server
