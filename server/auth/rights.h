#pragma once

// A user's rights on a program in a company, from the server's grants (table ZN_PERMI).

#include "auth/call_context.h"
#include "engines/database.h"

#include <QSet>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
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

// What the rights of one user on one program are made of, read in four statements whatever the number of
// companies: the user's type, the companies linked to the user, the companies the user works in, and every grant
// of the program by company. A server keeps them with the session (see session_cache.h).
struct UserGrants {
  QString user;     // as asked, upper case
  QString program;  // as asked, upper case
  std::optional<QString> type;
  QSet<std::int16_t> linked;                  // GN_UEMPR
  std::vector<std::int16_t> companies;        // GN_UEMPR that exist in GN_EMPRE, by code
  std::map<std::int16_t, QString> byCompany;  // ZN_PERMI; company 0 grants for every company
};
UserGrants loadUserGrants(Connection& connection, const QString& user, const QString& program);

// The grants of the call's session: those the server kept with it, or read now (and kept for the call).
const UserGrants& sessionGrants(CallContext& context);

Rights loadRights(Connection& connection, const QString& user, const QString& program, std::int16_t company);
Rights rightsIn(const UserGrants& grants, std::int16_t company);
bool mayConsult(const UserGrants& grants, std::int16_t company);
std::vector<std::int16_t> grantedCompanies(const UserGrants& grants);

// The consult right of the session: in its company, or (company 0, every company of the user) in any of them.
bool mayConsult(Connection& connection, const QString& user, const QString& program, std::int16_t company);

// The companies whose rows the user may change through `program`: those of the user's companies where a grant
// gives access to the program.
std::vector<std::int16_t> grantedCompanies(Connection& connection, const QString& user, const QString& program);

}  // namespace zentio::server
