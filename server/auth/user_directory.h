#pragma once

// What the server knows of a user beyond the password: the type letter and the companies.

#include "engines/database.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zentio::server {

struct CompanyEntry {
  std::int16_t code = 0;
  QString name;
};

// "C", "D" or "A"; nothing for an unknown user.
std::optional<QString> userType(Connection& connection, const QString& user);
// The user's companies (GN_UEMPR) that exist in GN_EMPRE, by code.
std::vector<CompanyEntry> userCompanies(Connection& connection, const QString& user);
bool userHasCompany(Connection& connection, const QString& user, std::int16_t company);

}  // namespace zentio::server
