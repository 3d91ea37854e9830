#pragma once

// The server's card signing key lives in its data folder beside the embedded database, in the folder that is the
// server's alone and never served: <data-dir>/db/card-signing.key, 32 random bytes (the Ed25519 seed), made at
// the first start, readable by the server's user alone (folder 0700, file 0600).
// It is never stored in the database, never sent and never logged; only its public half leaves the server.

#include <QByteArray>
#include <QString>

namespace zentio::server::cards {

// <dataDir>/db/card-signing.key
QString cardKeyPath(const QString& dataDir);

// The seed in the file, made first when there is none (several servers starting at once agree on one). Raises
// std::runtime_error when the file cannot be made or read, is not a regular file of 32 bytes, or other users may
// read or write it or its folder.
QByteArray loadOrCreateCardKey(const QString& path);

// The same, never creating one: for the tools that only read it.
QByteArray readCardKey(const QString& path);

}  // namespace zentio::server::cards
