/*
 * Slows down and then locks repeated failed logins, with the counts kept in table ZN_INTEN so that
 * servers sharing the database see the same ones. A login has up to two keys, the user and the
 * client address, each with its own row. loginGate only reads the rows and gives its verdict;
 * recordLoginFailure raises both counts, and recordLoginSuccess clears the user's. Old failures
 * are discounted when a row is read, so the result does not depend on when purgeLoginFailures
 * runs.
 */
#include "auth/login_throttle.h"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace zentio::server {

namespace {

// Keys are bounded: a user name longer than any stored one still counts, under its first characters.
constexpr int kKeyLength = 100;

struct Key {
  const char* kind;  // "U" user, "D" client address
  QString value;
};

// Times are milliseconds since the epoch. A lockedUntil of 0 means no lock and stands for NULL in
// the table.
struct Count {
  int failures = 0;
  std::int64_t lastFailure = 0;
  std::int64_t lockedUntil = 0;
};

// Wall-clock time, because the values are stored and compared later by other processes.
std::int64_t nowMs() {
  return static_cast<std::int64_t>(QDateTime::currentMSecsSinceEpoch());
}

std::vector<Param> keyParams(const Key& key) {
  // Reads, writes and deletes all build their key here, so a long name is cut the same way each
  // time and finds the same row.
  return {{QStringLiteral("TIP"), db::Variant(QString::fromLatin1(key.kind)), db::FieldType::String},
          {QStringLiteral("VAL"), db::Variant(key.value.left(kKeyLength)), db::FieldType::String}};
}

std::optional<Count> countOf(Connection& connection, const Key& key) {
  const QueryResult r = connection.query(
      QStringLiteral("SELECT NUM_FALL, MSE_ULTI, MSE_BLOQ FROM ZN_INTEN WHERE TIP_CLAV = :TIP AND VAL_CLAV = :VAL"),
      keyParams(key));
  if (r.rows.empty()) return std::nullopt;
  const auto& row = r.rows.front();
  return Count{row[0].toInt(), row[1].toInt64(), row[2].isNull() ? 0 : row[2].toInt64()};
}

// Failures older than the lock time no longer count; nor do those before a lock that has ended.
int currentFailures(const Count& count, const LoginLimits& limits, std::int64_t now) {
  if (count.lockedUntil != 0 && count.lockedUntil <= now) return 0;
  if (now - count.lastFailure > std::int64_t{limits.lockSeconds} * 1000) return 0;
  return count.failures;
}

std::int64_t waitAfter(int failures, const LoginLimits& limits) {
  if (failures < limits.delayAfterFailures) return 0;
  // With the default limits, 5 failures wait 1000 ms, 6 wait 2000, 10 wait 32000, and 11 would
  // give 64000 but are held to 60000. Capping the doublings at 20 keeps the shift from overflowing
  // before the maximum is applied.
  const int doublings = std::min(failures - limits.delayAfterFailures, 20);
  return std::min<std::int64_t>(std::int64_t{limits.firstDelayMs} << doublings, limits.maxDelayMs);
}

std::vector<Key> keysOf(const QString& user, const QString& address) {
  std::vector<Key> keys{{"U", user}};
  // Without an address there is only the user key; otherwise all callers of unknown address would
  // share one count.
  if (!address.isEmpty()) keys.push_back({"D", address});
  return keys;
}

// One more failure on the key. Servers sharing the database may count the same key at once: the write applies only
// to the count it was computed from, and a lost race reads again.
bool addFailure(Connection& connection, const LoginLimits& limits, const Key& key, std::int64_t now) {
  const std::optional<Count> count = countOf(connection, key);
  const int failures = (count ? currentFailures(*count, limits, now) : 0) + 1;
  // Only a user key is ever locked. An address, which many users may share, gets no more than the
  // growing delay.
  const bool lock = key.kind[0] == 'U' && failures >= limits.lockAfterFailures;
  std::vector<Param> params = keyParams(key);
  params.push_back({QStringLiteral("NUM"), db::Variant(static_cast<std::int32_t>(failures)), db::FieldType::Integer});
  params.push_back({QStringLiteral("ULTI"), db::Variant(now), db::FieldType::LargeInt});
  params.push_back({QStringLiteral("BLOQ"),
                    lock ? db::Variant(now + std::int64_t{limits.lockSeconds} * 1000) : db::Variant::null(),
                    db::FieldType::LargeInt});
  if (!count) {
    try {
      connection.execute(QStringLiteral("INSERT INTO ZN_INTEN (TIP_CLAV, VAL_CLAV, NUM_FALL, MSE_ULTI, MSE_BLOQ) "
                                        "VALUES (:TIP, :VAL, :NUM, :ULTI, :BLOQ)"),
                         params);
      return true;
    } catch (const SqlError&) {
      return false;  // another server counted the first failure meanwhile
    }
  }
  // The condition uses the stored count, not the discounted one. After a lock that ended at 10
  // failures the new value is 1, but the row still holds 10 and must be matched by that.
  params.push_back(
      {QStringLiteral("OLDNUM"), db::Variant(static_cast<std::int32_t>(count->failures)), db::FieldType::Integer});
  params.push_back({QStringLiteral("OLDULTI"), db::Variant(count->lastFailure), db::FieldType::LargeInt});
  return connection.execute(QStringLiteral("UPDATE ZN_INTEN SET NUM_FALL = :NUM, MSE_ULTI = :ULTI, MSE_BLOQ = :BLOQ "
                                           "WHERE TIP_CLAV = :TIP AND VAL_CLAV = :VAL AND NUM_FALL = :OLDNUM AND "
                                           "MSE_ULTI = :OLDULTI"),
                            params) == 1;
}

}  // namespace

LoginGate loginGate(Connection& connection, const LoginLimits& limits, const QString& user, const QString& address) {
  const std::int64_t now = nowMs();
  LoginGate gate = LoginGate::Open;
  for (const Key& key : keysOf(user, address)) {
    const std::optional<Count> count = countOf(connection, key);
    if (!count) continue;
    // A lock outranks a wait, so it returns at once, while a wait is only noted and the remaining
    // keys are still looked at.
    if (count->lockedUntil > now) return LoginGate::Locked;
    const int failures = currentFailures(*count, limits, now);
    if (now < count->lastFailure + waitAfter(failures, limits)) gate = LoginGate::Wait;
  }
  return gate;
}

void recordLoginFailure(Connection& connection, const LoginLimits& limits, const QString& user,
                        const QString& address) {
  const std::int64_t now = nowMs();
  for (const Key& key : keysOf(user, address)) {
    int attempts = 0;
    // At most eight tries for each key, so a write that keeps failing cannot hold up the login for
    // ever.
    while (!addFailure(connection, limits, key, now) && ++attempts < 8) {
      // lost a race with another server counting the same key: count again from what it wrote
    }
  }
}

void recordLoginSuccess(Connection& connection, const QString& user) {
  // The address keeps its count, so one successful login does not wipe out the failures made from
  // there against other users.
  connection.execute(QStringLiteral("DELETE FROM ZN_INTEN WHERE TIP_CLAV = :TIP AND VAL_CLAV = :VAL"),
                     keyParams({"U", user}));
}

void purgeLoginFailures(Connection& connection, const LoginLimits& limits) {
  const std::int64_t now = nowMs();
  // Removes only rows that currentFailures would already count as 0, by the same lock time, and
  // spares those whose lock is still running.
  connection.execute(
      QStringLiteral("DELETE FROM ZN_INTEN WHERE MSE_ULTI < :OLD AND (MSE_BLOQ IS NULL OR MSE_BLOQ < :NOW)"),
      {{QStringLiteral("OLD"), db::Variant(now - std::int64_t{limits.lockSeconds} * 1000), db::FieldType::LargeInt},
       {QStringLiteral("NOW"), db::Variant(now), db::FieldType::LargeInt}});
}

}  // namespace zentio::server
