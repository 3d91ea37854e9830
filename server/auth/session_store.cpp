/*
 * Creates, loads, refreshes, counts and deletes the rows of ZN_SESION. Statements that address one
 * session find it by sessionKey(token), so the plain token never reaches the database.
 * createSession starts both clocks; loadStoredSession judges them with sessionLive, deletes a
 * session that has run out and moves the last use forward when idleClockDue says so. The creation
 * time is not changed after the insert, whereas touchSession and saveSession both renew the last
 * use. purgeSessions and countSessions apply the same two limits in SQL.
 */
#include "auth/session_store.h"

#include <sodium.h>

#include <QDateTime>

#include <stdexcept>

namespace zentio::server {

namespace {

void ensureSodium() {
  // sodium_init returns 1 when the library was already initialised, so only a negative value is a
  // failure. The static runs it once, even with several threads, and keeps a failure: later calls
  // throw too.
  static const int ready = sodium_init();
  if (ready < 0) throw std::runtime_error("libsodium could not be initialised");
}

QString hex(const unsigned char* bytes, size_t size) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size)).toHex());
}

// A null string is stored as SQL NULL, while an empty one stays an empty string.
Param text(const char* name, const QString& value) {
  return Param{QString::fromLatin1(name), value.isNull() ? db::Variant::null() : db::Variant(value),
               db::FieldType::Unknown};
}

}  // namespace

QString newSessionToken() {
  ensureSodium();
  // 32 random bytes at two hexadecimal digits each make the 64 characters of the token.
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  return hex(bytes, sizeof bytes);
}

QString sessionKey(const QString& token) {
  ensureSodium();
  const QByteArray utf8 = token.toUtf8();
  unsigned char hash[32];
  // No key is passed, so the same token gives the same hash on every server and the row can be
  // found by equality. Changing the hash or its size would orphan the sessions already stored.
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(utf8.constData()),
                     static_cast<unsigned long long>(utf8.size()), nullptr, 0);
  return hex(hash, sizeof hash);
}

void createSession(Connection& connection, Session& session) {
  // The caller gets the plain token back in `session`; the row holds only its hash, so the token
  // cannot be recovered from the table later.
  session.token = newSessionToken();
  const QDateTime now = QDateTime::currentDateTime();
  connection.execute(
      QStringLiteral("INSERT INTO ZN_SESION (TOK_SESI, CLS_IDEN, PRG_IDEN, NOM_COMP, COD_USUA, COD_PROG, COD_EMPR, "
                     "AUT_ENTI, BRI_TIPO, BRI_SERV, FEC_CREA, FEC_ULTI) VALUES (:TOK, :CLS, :PRG, :COMP, :USUA, "
                     ":PROG, :EMPR, :AUT, :BTIP, :BSER, :CREA, :ULTI)"),
      {text("TOK", sessionKey(session.token)),
       text("CLS", session.classId),
       text("PRG", session.progId),
       text("COMP", session.computer),
       text("USUA", session.user),
       text("PROG", session.program),
       {QStringLiteral("EMPR"), session.company, db::FieldType::Unknown},
       {QStringLiteral("AUT"), static_cast<std::int16_t>(session.authenticated ? 1 : 0), db::FieldType::Unknown},
       text("BTIP", session.bridgeKind),
       text("BSER", session.bridgeTarget),
       {QStringLiteral("CREA"), now, {}},
       {QStringLiteral("ULTI"), now, {}}});
}

bool sessionLive(bool authenticated, const QDateTime& created, const QDateTime& lastUse, const QDateTime& now,
                 int idleLimitSeconds, int anonymousLimitSeconds) {
  // Only sessions not logged in are bound by their age, and one without a valid creation time
  // counts as too old. With a limit of 300 seconds, an age of 300 is still live and 301 is not.
  const bool anonymousTooLong = !authenticated && (!created.isValid() || created.secsTo(now) > anonymousLimitSeconds);
  // A missing last use ends the session whether it is logged in or not.
  return lastUse.isValid() && lastUse.secsTo(now) <= idleLimitSeconds && !anonymousTooLong;
}

// The stored time may lag behind the real last use by up to a minute: a call at 10:00:50 after a
// stored 10:00:00 is not written, so the idle limit keeps counting from 10:00:00.
bool idleClockDue(const QDateTime& lastUse, const QDateTime& now) {
  // A write per call would serialise every reader on SQLite.
  return lastUse.secsTo(now) > 60;
}

void touchSession(Connection& connection, const QString& token, const QDateTime& now) {
  connection.execute(QStringLiteral("UPDATE ZN_SESION SET FEC_ULTI = :ULTI WHERE TOK_SESI = :TOK"),
                     {{QStringLiteral("ULTI"), now, {}}, text("TOK", sessionKey(token))});
}

std::optional<StoredSession> loadStoredSession(Connection& connection, const QString& token, int idleLimitSeconds,
                                               int anonymousLimitSeconds) {
  if (token.isEmpty()) return std::nullopt;
  const QString key = sessionKey(token);
  const QueryResult r = connection.query(
      QStringLiteral("SELECT CLS_IDEN, PRG_IDEN, NOM_COMP, COD_USUA, COD_PROG, COD_EMPR, AUT_ENTI, BRI_TIPO, "
                     "BRI_SERV, FEC_ULTI, FEC_CREA FROM ZN_SESION WHERE TOK_SESI = :TOK"),
      {text("TOK", key)});
  if (r.rows.empty()) return std::nullopt;
  // Columns are read by position, so the indexes must follow the SELECT list; note that the last
  // use (9) comes before the creation time (10).
  const auto& row = r.rows.front();
  StoredSession stored;
  stored.lastUse = row[9].isNull() ? QDateTime() : row[9].toDateTime();
  stored.created = row[10].isNull() ? QDateTime() : row[10].toDateTime();
  const QDateTime now = QDateTime::currentDateTime();
  // NULL or any value but 1 counts as not logged in, which puts the session under the shorter
  // anonymous limit by default.
  const bool authenticated = !row[6].isNull() && row[6].toInt() == 1;
  if (!sessionLive(authenticated, stored.created, stored.lastUse, now, idleLimitSeconds, anonymousLimitSeconds)) {
    // A session past its limits goes at its next use, without waiting for purgeSessions.
    removeSession(connection, token);
    return std::nullopt;
  }
  Session& s = stored.session;
  s.token = token;
  s.classId = row[0].toDisplayString();
  s.progId = row[1].toDisplayString();
  s.computer = row[2].toDisplayString();
  s.user = row[3].toDisplayString();
  s.program = row[4].toDisplayString();
  s.company = row[5].isNull() ? std::int16_t{0} : row[5].toInt16();
  s.authenticated = authenticated;
  s.bridgeKind = row[7].toDisplayString();
  s.bridgeTarget = row[8].toDisplayString();
  if (idleClockDue(stored.lastUse, now)) {
    touchSession(connection, token, now);
    // Keeps the returned clock equal to the one just written, for callers that store it.
    stored.lastUse = now;
  }
  return stored;
}

std::optional<Session> loadSession(Connection& connection, const QString& token, int idleLimitSeconds,
                                   int anonymousLimitSeconds) {
  std::optional<StoredSession> stored = loadStoredSession(connection, token, idleLimitSeconds, anonymousLimitSeconds);
  if (!stored) return std::nullopt;
  return std::move(stored->session);
}

// Writes what may change after connect; the class, program id, computer and creation time stay as
// inserted. If the row has been removed meanwhile, the UPDATE matches nothing and the session is
// not brought back.
void saveSession(Connection& connection, const Session& session) {
  connection.execute(
      QStringLiteral("UPDATE ZN_SESION SET COD_USUA = :USUA, COD_PROG = :PROG, COD_EMPR = :EMPR, AUT_ENTI = :AUT, "
                     "BRI_TIPO = :BTIP, BRI_SERV = :BSER, FEC_ULTI = :ULTI WHERE TOK_SESI = :TOK"),
      {text("USUA", session.user),
       text("PROG", session.program),
       {QStringLiteral("EMPR"), session.company, db::FieldType::Unknown},
       {QStringLiteral("AUT"), static_cast<std::int16_t>(session.authenticated ? 1 : 0), db::FieldType::Unknown},
       text("BTIP", session.bridgeKind),
       text("BSER", session.bridgeTarget),
       {QStringLiteral("ULTI"), QDateTime::currentDateTime(), {}},
       text("TOK", sessionKey(session.token))});
}

// The anonymous limit comes first here and in countSessions, but second in loadSession and
// sessionLive. Both are plain ints, so swapped arguments would compile.
void purgeSessions(Connection& connection, int anonymousLimitSeconds, int idleLimitSeconds) {
  const QDateTime now = QDateTime::currentDateTime();
  connection.execute(
      QStringLiteral("DELETE FROM ZN_SESION WHERE (AUT_ENTI = 0 AND FEC_CREA < :ANON) OR FEC_ULTI < :IDLE"),
      {{QStringLiteral("ANON"), now.addSecs(-anonymousLimitSeconds), {}},
       {QStringLiteral("IDLE"), now.addSecs(-idleLimitSeconds), {}}});
}

SessionCount countSessions(Connection& connection, int anonymousLimitSeconds, int idleLimitSeconds) {
  const QDateTime now = QDateTime::currentDateTime();
  // The condition is the opposite of the DELETE in purgeSessions, so sessions that have run out
  // but are not yet purged are left out of the count.
  const QueryResult result =
      connection.query(QStringLiteral("SELECT AUT_ENTI, COUNT(*) FROM ZN_SESION WHERE FEC_ULTI >= :IDLE AND "
                                      "(AUT_ENTI <> 0 OR FEC_CREA >= :ANON) GROUP BY AUT_ENTI"),
                       {{QStringLiteral("ANON"), now.addSecs(-anonymousLimitSeconds), {}},
                        {QStringLiteral("IDLE"), now.addSecs(-idleLimitSeconds), {}}});
  SessionCount count;
  // One row comes back per AUT_ENTI value: 5 sessions with 0 and 7 with 1 give open = 12 and
  // loggedIn = 7.
  for (const auto& row : result.rows) {
    const int sessions = row.at(1).toInt();
    count.open += sessions;
    if (row.at(0).toInt() != 0) count.loggedIn += sessions;
  }
  return count;
}

void removeSession(Connection& connection, const QString& token) {
  connection.execute(QStringLiteral("DELETE FROM ZN_SESION WHERE TOK_SESI = :TOK"), {text("TOK", sessionKey(token))});
}

}  // namespace zentio::server
