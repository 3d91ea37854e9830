#pragma once

// What a client statement may do. The server runs the statements the module sends; these checks keep them to one
// data statement that cannot change the schema, administer the engine or reach the server's secrets.

#include "core/client_policy.h"

#include <QString>

namespace zentio::server {

// Throws sql::StatementRefused with the answer for the client. Returns the statement without a final ';'.
// Expects engine sections resolved already.
QString checkClientStatement(const QString& statement, StatementUse use);

// Tables no client statement may name: password hashes and session tokens.
bool isProtectedTable(const QString& upperName);

}  // namespace zentio::server
