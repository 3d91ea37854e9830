#pragma once

#include "engines/database.h"

#include <QString>

#include <cstdint>

namespace zentio::server {

// Argon2id hash in libsodium's string form.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& hash, const QString& password);

void addUser(Connection& connection, const QString& user, const QString& name, const QString& type,
             const QString& password);
void setPassword(Connection& connection, const QString& user, const QString& password);
// Stores the rights text of a user on a program in a company (the format loadRights reads).
void grantRights(Connection& connection, const QString& user, const QString& program, std::int16_t company,
                 const QString& rights);
// True when the user exists and the password matches its stored hash.
bool checkLogin(Connection& connection, const QString& user, const QString& password);

}  // namespace zentio::server
