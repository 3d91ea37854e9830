/*
 * Keeps user accounts, their password hashes and their program grants, and checks a password at
 * login. The functions that write first bring the user code to its stored form with normalisedUser
 * and test it with userExists, and throw std::invalid_argument before changing anything if an
 * argument is refused. An account spans two tables, GN_USUAR for the user and ZN_CLAVE for the
 * hash, and checkLogin needs a row in both. hashPassword and verifyPassword are a pair: the hash
 * carries all that verification needs.
 */
#include "auth/users.h"

#include "auth/grant_text.h"

#include <QRegularExpression>

#include <sodium.h>

#include <mutex>
#include <stdexcept>

namespace zentio::server {

namespace {

void ensureSodium() {
  static std::once_flag once;
  // If the initialisation throws, call_once does not count it as done, so the next call tries
  // again.
  std::call_once(once, [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  });
}

Param textParam(const char* name, const QString& value) {
  return Param{QString::fromLatin1(name), db::Variant(value), db::FieldType::String};
}

Param smallParam(const char* name, std::int16_t value) {
  return Param{QString::fromLatin1(name), db::Variant(value), db::FieldType::SmallInt};
}

// User codes are kept upper case: the suite's statements compare UPPER(COD_USUA) with the code as given.
QString normalisedUser(const QString& user) {
  // Nothing is trimmed before the match, so a code with a leading space is refused here, although
  // checkLogin would trim it.
  static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_.-]{1,30}$"));
  if (!valid.match(user).hasMatch()) {
    throw std::invalid_argument("a user code has 1 to 30 letters, digits, '_', '.' or '-'");
  }
  return user.toUpper();
}

// Compares the code exactly, so callers pass one that normalisedUser has already upper-cased.
bool userExists(Connection& connection, const QString& user) {
  const QueryResult result = connection.query(
      QStringLiteral("SELECT COUNT(*) FROM GN_USUAR WHERE COD_USUA = :COD_USUA"), {textParam("COD_USUA", user)});
  return !result.rows.empty() && result.rows.front().front().toInt() > 0;
}

// Verifying against a hash of nothing in particular costs an unknown user as much as a known one.
const QString& decoyHash() {
  // Made through hashPassword so that it has the same cost settings as newly stored hashes;
  // verification takes its cost from the hash. It is built at first use and then kept.
  static const QString hash = hashPassword(QStringLiteral("zentio-decoy-password"));
  return hash;
}

}  // namespace

QString hashPassword(const QString& password) {
  ensureSodium();
  if (password.isEmpty()) throw std::invalid_argument("a password may not be empty");
  const QByteArray utf8 = password.toUtf8();
  // The text holds the algorithm, its cost and a random salt. Hashing the same password twice
  // therefore gives different strings, and hashes must be checked with verifyPassword, never
  // compared with each other.
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(hash, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    throw std::runtime_error("out of memory while hashing a password");
  }
  return QString::fromLatin1(hash);
}

bool verifyPassword(const QString& hash, const QString& password) {
  ensureSodium();
  const QByteArray stored = hash.toLatin1();
  const QByteArray utf8 = password.toUtf8();
  // The function returns 0 for a match and -1 otherwise, so a stored text that is not a valid hash
  // simply fails to verify.
  return crypto_pwhash_str_verify(stored.constData(), utf8.constData(), static_cast<unsigned long long>(utf8.size())) ==
         0;
}

void addUser(Connection& connection, const QString& user, const QString& name, const QString& type,
             const QString& password) {
  const QString code = normalisedUser(user);
  // Normalised before the test, so " d" is accepted and stored as D, the form rightsIn compares
  // with.
  const QString kind = type.trimmed().toUpper();
  if (kind != QLatin1String("C") && kind != QLatin1String("D") && kind != QLatin1String("A")) {
    throw std::invalid_argument("the user type is C (ordinary), D (full maintenance) or A (auditor)");
  }
  if (userExists(connection, code)) throw std::invalid_argument("the user exists already: " + code.toStdString());
  // Hashing comes before the first INSERT because it can throw, on an empty password for instance;
  // no user row is left without a password in that case.
  const QString hash = hashPassword(password);
  // A name longer than 100 characters is cut, not refused.
  connection.execute(
      QStringLiteral("INSERT INTO GN_USUAR (COD_USUA, NOM_USUA, TIP_USUA, COD_LANG) "
                     "VALUES (:COD_USUA, :NOM_USUA, :TIP_USUA, 0)"),
      {textParam("COD_USUA", code), textParam("NOM_USUA", name.trimmed().left(100)), textParam("TIP_USUA", kind)});
  connection.execute(QStringLiteral("INSERT INTO ZN_CLAVE (COD_USUA, HAS_CLAV, FEC_CAMB) "
                                    "VALUES (:COD_USUA, :HAS_CLAV, CURRENT_TIMESTAMP)"),
                     {textParam("COD_USUA", code), textParam("HAS_CLAV", hash)});
}

void setPassword(Connection& connection, const QString& user, const QString& password) {
  const QString code = normalisedUser(user);
  if (!userExists(connection, code)) throw std::invalid_argument("no such user: " + code.toStdString());
  const QString hash = hashPassword(password);
  // An upsert, since a user in GN_USUAR may have no row in ZN_CLAVE yet. CURRENT_TIMESTAMP goes in
  // as an SQL expression, so only the code and the hash are bound.
  connection.execute(connection.dialect().upsert(QStringLiteral("ZN_CLAVE"), {"COD_USUA", "HAS_CLAV", "FEC_CAMB"},
                                                 {":COD_USUA", ":HAS_CLAV", "CURRENT_TIMESTAMP"}, {"COD_USUA"}),
                     {textParam("COD_USUA", code), textParam("HAS_CLAV", hash)});
}

void grantRights(Connection& connection, const QString& user, const QString& program, std::int16_t company,
                 const QString& rights) {
  const QString code = normalisedUser(user);
  // The text is parsed and the other arguments are checked ahead of the DELETE, so a refused call
  // leaves the existing grant as it was.
  const QString flags = parseGrantText(rights);
  const QString prog = program.trimmed().toUpper();
  if (prog.isEmpty() || prog.size() > 40) throw std::invalid_argument("a program name has 1 to 40 characters");
  if (company < 0) throw std::invalid_argument("a company code is 0 (every company) or positive");
  if (!userExists(connection, code)) throw std::invalid_argument("no such user: " + code.toStdString());
  const std::vector<Param> key = {textParam("COD_USUA", code), textParam("COD_PROG", prog),
                                  smallParam("COD_EMPR", company)};
  // The new flags replace the old ones and are not merged with them. Deleting first also covers a
  // first grant, where there is nothing to delete.
  connection.execute(
      QStringLiteral(
          "DELETE FROM ZN_PERMI WHERE COD_USUA = :COD_USUA AND COD_PROG = :COD_PROG AND COD_EMPR = :COD_EMPR"),
      key);
  // The INSERT needs the same three key values plus the flags, so the key is copied and extended.
  std::vector<Param> row = key;
  row.push_back(textParam("PER_MISO", flags));
  connection.execute(QStringLiteral("INSERT INTO ZN_PERMI (COD_USUA, COD_PROG, COD_EMPR, PER_MISO) "
                                    "VALUES (:COD_USUA, :COD_PROG, :COD_EMPR, :PER_MISO)"),
                     row);
  // A grant on a company makes it one of the user's companies (the login lists them from GN_UEMPR).
  if (company != 0) {
    // Checked first so that granting a second program in the same company does not add the link
    // again. Company 0 gets no link: rightsIn does not ask for one there, but such a grant alone
    // does not make any company the user's.
    const QueryResult existing = connection.query(
        QStringLiteral("SELECT COUNT(*) FROM GN_UEMPR WHERE COD_USUA = :COD_USUA AND COD_EMPR = :COD_EMPR"),
        {textParam("COD_USUA", code), smallParam("COD_EMPR", company)});
    // COUNT(*) without GROUP BY yields one row even when nothing matches, so front() has a row to
    // read.
    if (existing.rows.front().front().toInt() == 0) {
      connection.execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES (:COD_USUA, :COD_EMPR)"),
                         {textParam("COD_USUA", code), smallParam("COD_EMPR", company)});
    }
  }
}

bool checkLogin(Connection& connection, const QString& user, const QString& password) {
  // The code is not put through normalisedUser, which would throw: a malformed one finds no row
  // and ends as an ordinary failed login.
  const QString code = user.trimmed().toUpper();
  // The join means that a hash left in ZN_CLAVE without its user in GN_USUAR does not log anyone
  // in.
  const QueryResult result =
      connection.query(QStringLiteral("SELECT C.HAS_CLAV FROM ZN_CLAVE C, GN_USUAR U "
                                      "WHERE C.COD_USUA = U.COD_USUA AND U.COD_USUA = :COD_USUA"),
                       {textParam("COD_USUA", code)});
  if (result.rows.empty() || result.rows.front().front().isEmptyOrNull() || password.isEmpty()) {
    // The result is dropped: only the time spent matters, and even a match with the decoy must end
    // in false.
    verifyPassword(decoyHash(), password);
    return false;
  }
  return verifyPassword(result.rows.front().front().toString(), password);
}

}  // namespace zentio::server
