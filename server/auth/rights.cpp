/*
 * Turns a user's type letter, company links and stored grants into the rights on one program in
 * one company. loadUserGrants does the database reads once, and rightsIn and the other functions
 * taking a UserGrants work on that snapshot without touching the database; the overloads taking a
 * connection load first and then delegate. sessionGrants keeps the snapshot in the call context,
 * so later checks in the same call share it. loadUserGrants trims and upper-cases the user and
 * program codes, while userType, userCompanies and userHasCompany use the code exactly as given.
 */
#include "auth/rights.h"

#include "auth/grant_text.h"
#include "auth/user_directory.h"

#include <QSet>

#include <map>
#include <optional>

namespace zentio::server {

namespace {

Param textParam(const char* name, const QString& value) {
  return Param{QString::fromLatin1(name), db::Variant(value), db::FieldType::String};
}

Param smallParam(const char* name, std::int16_t value) {
  return Param{QString::fromLatin1(name), db::Variant(value), db::FieldType::SmallInt};
}

// The grant of the company itself wins over a grant for every company (company 0).
std::optional<QString> grantFlags(const UserGrants& grants, std::int16_t company) {
  // The company's own row replaces the company 0 row, the two are not merged: if company 0 grants
  // every flag and company 3 only consult, company 3 gets only consult.
  if (const auto own = grants.byCompany.find(company); own != grants.byCompany.end()) return own->second;
  if (const auto every = grants.byCompany.find(0); every != grants.byCompany.end()) return every->second;
  // No row is not the same as a row full of N: rightsIn derives access from the mere presence of a
  // row.
  return std::nullopt;
}

}  // namespace

UserGrants loadUserGrants(Connection& connection, const QString& user, const QString& program) {
  UserGrants grants;
  const QString code = user.trimmed().toUpper();
  grants.user = code;
  grants.program = program.trimmed().toUpper();
  grants.type = userType(connection, code);
  // For an unknown user the type stays empty, which rightsIn answers with no rights, so the
  // remaining reads are skipped.
  if (!grants.type) return grants;
  const QueryResult linked = connection.query(
      QStringLiteral("SELECT COD_EMPR FROM GN_UEMPR WHERE COD_USUA = :COD_USUA"), {textParam("COD_USUA", code)});
  for (const auto& row : linked.rows) grants.linked.insert(row.at(0).toInt16());
  // This list is joined with GN_EMPRE, unlike `linked`, so a link to a company missing there is in
  // `linked` but not here. rightsIn tests `linked`; the functions that walk the companies use this
  // list.
  for (const CompanyEntry& company : userCompanies(connection, code)) grants.companies.push_back(company.code);
  const QueryResult granted = connection.query(
      QStringLiteral("SELECT COD_EMPR, PER_MISO FROM ZN_PERMI WHERE COD_USUA = :COD_USUA AND COD_PROG = :COD_PROG"),
      {textParam("COD_USUA", code), textParam("COD_PROG", grants.program)});
  for (const auto& row : granted.rows) {
    // Short strings are padded with N and long ones cut, so rightsIn can index fixed positions
    // without checking the length.
    grants.byCompany[row.at(0).toInt16()] =
        row.at(1).toString().leftJustified(kRightsFlagCount, QLatin1Char('N'), true);
  }
  return grants;
}

Rights rightsIn(const UserGrants& grants, std::int16_t company) {
  Rights rights;
  if (!grants.type) return rights;
  const QString& type = *grants.type;

  // Company 0 stands for no particular company; any other must be one of the user's.
  const bool companyAllowed = company == 0 || grants.linked.contains(company);
  // A grant for every company does not open a company the user is not linked to: the grants are
  // not even looked at then.
  const std::optional<QString> granted = companyAllowed ? grantFlags(grants, company) : std::nullopt;
  QString flags = granted.value_or(QString(kRightsFlagCount, QLatin1Char('N')));

  // The same shaping the client applies to the string: D has full maintenance, A only consults and prints.
  if (type == QLatin1String("D")) {
    // Only positions 1 to 5 are forced; the rest keep what was granted, so NNNNNNSNN becomes
    // SSSSSNSNN.
    flags.replace(0, 5, QStringLiteral("SSSSS"));
  } else if (type == QLatin1String("A")) {
    // The granted flags are discarded here, whatever they were; only positions 4 and 5 stay on.
    flags = QStringLiteral("NNNSSNNNN");
  }
  if (flags[3] != QLatin1Char('S')) {  // without consult there is no editing and no printing either
    flags[0] = QLatin1Char('N');
    flags[4] = QLatin1Char('N');
  }
  // Positions count from 1, so on(4) reads flags[3].
  const auto on = [&flags](int position) { return flags[position - 1] == QLatin1Char('S'); };

  rights.access = granted.has_value();
  rights.edit = rights.access && on(1);
  rights.insert = rights.access && on(2);
  rights.remove = rights.access && on(3);
  rights.consult = rights.access && on(4);
  rights.print = rights.access && on(5);
  rights.groupUpdate = rights.access && on(7);
  rights.groupDelete = rights.access && on(9);
  // Types D and A have written S flags even without a grant; this wipes them so that the string
  // agrees with the booleans above.
  if (!rights.access) flags = QString(kRightsFlagCount, QLatin1Char('N'));
  // Company 3, type C and flags SSSSSNNNN give "3CSSSSSNNNN".
  rights.permissionString = QString::number(company) + type + flags;
  return rights;
}

std::optional<QString> userType(Connection& connection, const QString& user) {
  const QueryResult result = connection.query(
      QStringLiteral("SELECT TIP_USUA FROM GN_USUAR WHERE COD_USUA = :COD_USUA"), {textParam("COD_USUA", user)});
  if (result.rows.empty()) return std::nullopt;
  return result.rows.front().front().toString().trimmed().toUpper();
}

std::vector<CompanyEntry> userCompanies(Connection& connection, const QString& user) {
  const QueryResult result =
      connection.query(QStringLiteral("SELECT E.COD_EMPR, E.NOM_EMPR FROM GN_UEMPR U, GN_EMPRE E "
                                      "WHERE U.COD_EMPR = E.COD_EMPR AND U.COD_USUA = :COD_USUA ORDER BY E.COD_EMPR"),
                       {textParam("COD_USUA", user)});
  std::vector<CompanyEntry> companies;
  for (const auto& row : result.rows) companies.push_back({row.at(0).toInt16(), row.at(1).toString().trimmed()});
  return companies;
}

bool userHasCompany(Connection& connection, const QString& user, std::int16_t company) {
  const QueryResult result = connection.query(
      QStringLiteral("SELECT COUNT(*) FROM GN_UEMPR WHERE COD_USUA = :COD_USUA AND COD_EMPR = :COD_EMPR"),
      {textParam("COD_USUA", user), smallParam("COD_EMPR", company)});
  return !result.rows.empty() && result.rows.front().front().toInt() > 0;
}

const UserGrants& sessionGrants(CallContext& context) {
  const QString user = context.session.user.trimmed().toUpper();
  const QString program = context.session.program.trimmed().toUpper();
  // The snapshot is read again when the session's user or program has changed since it was taken.
  // Both sides are compared in normalised form, so a difference in case alone causes no reload.
  if (!context.grants || context.grants->user != user || context.grants->program != program) {
    context.grants = std::make_shared<const UserGrants>(loadUserGrants(context.connection, user, program));
  }
  // The reference is valid only while the context holds this snapshot; a later call that reloads
  // replaces it.
  return *context.grants;
}

Rights loadRights(Connection& connection, const QString& user, const QString& program, std::int16_t company) {
  return rightsIn(loadUserGrants(connection, user, program), company);
}

bool mayConsult(const UserGrants& grants, std::int16_t company) {
  if (company != 0) return rightsIn(grants, company).consult;
  for (const std::int16_t code : grants.companies) {
    if (rightsIn(grants, code).consult) return true;
  }
  // Company 0 needs no link, so a grant for every company still counts for a user with no
  // companies.
  return rightsIn(grants, 0).consult;
}

bool mayConsult(Connection& connection, const QString& user, const QString& program, std::int16_t company) {
  return mayConsult(loadUserGrants(connection, user, program), company);
}

std::vector<std::int16_t> grantedCompanies(const UserGrants& grants) {
  std::vector<std::int16_t> granted;
  for (const std::int16_t code : grants.companies) {
    // Access is the test, not a single flag: a company with a grant row is listed even if its edit
    // flag is N.
    if (rightsIn(grants, code).access) granted.push_back(code);
  }
  return granted;
}

std::vector<std::int16_t> grantedCompanies(Connection& connection, const QString& user, const QString& program) {
  return grantedCompanies(loadUserGrants(connection, user, program));
}

}  // namespace zentio::server
