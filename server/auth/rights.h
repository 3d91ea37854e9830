#pragma once

// A user's rights on a program in a company, from the server's grants (table ZN_PERMI).

#include "core/database.h"

#include <QString>

#include <cstdint>

namespace zentio::server {

struct Rights {
  bool access = false;  // may open the program at all
  bool insert = false;
  bool edit = false;
  bool remove = false;
  bool print = false;        // card printing and numbering
  bool groupDelete = false;  // group statements through EjecutarSQL
  bool groupUpdate = false;
  // The permission string the login answer carries to the client (its format is the client's, see login).
  QString permissionString;
};

Rights loadRights(Connection& connection, const QString& user, const QString& program, std::int16_t company);

}  // namespace zentio::server
