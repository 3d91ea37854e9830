#pragma once

// A user's rights on a program in a company, from the server's grants (table ZN_PERMI).

#include "engines/database.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zentio::server {

struct Rights {
  bool access = false;  // may open the program at all
  bool insert = false;
  bool edit = false;
  bool remove = false;
  bool consult = false;      // may read the program's data
  bool print = false;        // card printing and numbering
  bool groupDelete = false;  // group statements through EjecutarSQL
  bool groupUpdate = false;
  // The permission string the login answer carries to the client (its format is the client's, see login).
  QString permissionString;
};

Rights loadRights(Connection& connection, const QString& user, const QString& program, std::int16_t company);

// The consult right of the session: in its company, or (company 0, every company of the user) in any of them.
bool mayConsult(Connection& connection, const QString& user, const QString& program, std::int16_t company);

// The companies whose rows the user may change through `program`: those of the user's companies where a grant
// gives access to the program.
std::vector<std::int16_t> grantedCompanies(Connection& connection, const QString& user, const QString& program);

}  // namespace zentio::server
