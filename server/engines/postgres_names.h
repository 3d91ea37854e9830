#pragma once

// The names a PostgreSQL installation of the suite is made of, which the driver reads at start and the schema's
// security sets up (schema/pg_security.h).

#include <QString>

namespace zentio::server {

// The schema of the server's own tables. Unqualified names find them through the server's search path.
inline constexpr const char* kPgServerSchema = "zentio";
inline constexpr const char* kPgDefaultClientRole = "zentio_client";
// The database setting that names the client role, set by the installation and read by the server at start.
inline constexpr const char* kPgClientRoleSetting = "zentio.client_role";

// Lower-case letters, digits and '_', starting with a letter or '_', at most 63 characters.
bool isValidRoleName(const QString& name);

}  // namespace zentio::server
