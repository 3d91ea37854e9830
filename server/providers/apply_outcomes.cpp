/*
 * Keeps one row per user and request id saying how that request ended: "S" applied, with its
 * reply, or "N" given up. recordApplied() and settleOutcome() both insert under the same key, so
 * whichever comes first decides. The later one learns of it from the failed insert:
 * recordApplied() throws OutcomeTaken, settleOutcome() returns the stored outcome.
 */
#include "providers/apply_outcomes.h"

#include <QDateTime>
#include <QRegularExpression>

namespace zentio::server {

namespace {

std::vector<Param> keyOf(const QString& user, const QString& requestId) {
  return {{QStringLiteral("USUA"), db::Variant(user), db::FieldType::String},
          {QStringLiteral("IDE"), db::Variant(requestId), db::FieldType::String}};
}

// The id's row in a statement of its own; false when the key is taken.
bool insertOutcome(Connection& connection, bool nested, const QString& user, const QString& requestId,
                   const char* state, const QByteArray& reply) {
  std::vector<Param> params = keyOf(user, requestId);
  params.push_back({QStringLiteral("EST"), db::Variant(QString::fromLatin1(state)), db::FieldType::String});
  // A null array becomes SQL NULL, an empty one an empty blob; the "N" rows carry NULL.
  params.push_back(
      {QStringLiteral("RES"), reply.isNull() ? db::Variant::null() : db::Variant(reply), db::FieldType::Blob});
  params.push_back({QStringLiteral("MSE"), db::Variant(static_cast<std::int64_t>(QDateTime::currentMSecsSinceEpoch())),
                    db::FieldType::LargeInt});
  // A savepoint keeps the surrounding transaction usable when the key is taken (PostgreSQL aborts it otherwise).
  if (nested) connection.execute(QStringLiteral("SAVEPOINT ZN_OUTCOME"));
  try {
    connection.execute(QStringLiteral("INSERT INTO ZN_APLIC (COD_USUA, IDE_SOLI, EST_APLI, RES_APLI, MSE_APLI) "
                                      "VALUES (:USUA, :IDE, :EST, :RES, :MSE)"),
                       params);
  } catch (const SqlError&) {
    // Must come before the lookup below, as PostgreSQL refuses every query in an aborted
    // transaction until the rollback.
    if (nested) connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ZN_OUTCOME"));
    // The insert can fail for other reasons than a taken key. If no row is found under the key,
    // the original error goes on to the caller.
    if (storedOutcome(connection, user, requestId).state == OutcomeState::Unknown) throw;
    return false;
  }
  if (nested) connection.execute(QStringLiteral("RELEASE SAVEPOINT ZN_OUTCOME"));
  return true;
}

}  // namespace

bool isValidRequestId(const QString& requestId) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
  return pattern.match(requestId).hasMatch();
}

StoredOutcome storedOutcome(Connection& connection, const QString& user, const QString& requestId) {
  const QueryResult r = connection.query(
      QStringLiteral("SELECT EST_APLI, RES_APLI FROM ZN_APLIC WHERE COD_USUA = :USUA AND IDE_SOLI = :IDE"),
      keyOf(user, requestId));
  if (r.rows.empty()) return {};
  const auto& row = r.rows.front();
  if (row[0].toDisplayString() != u"S") return {OutcomeState::GivenUp, {}};
  // An applied request gives back a non-null array even when its reply was empty.
  return {OutcomeState::Applied, row[1].isNull() ? QByteArray("") : row[1].toBytes()};
}

// Needs an open transaction, in which the row is inserted under a savepoint: the outcome then
// commits or rolls back together with the rest of that transaction.
void recordApplied(Connection& connection, const QString& user, const QString& requestId, const QByteArray& reply) {
  if (!insertOutcome(connection, true, user, requestId, "S", reply.isNull() ? QByteArray("") : reply))
    throw OutcomeTaken();
}

// Runs without a savepoint, so on PostgreSQL a taken key would abort a surrounding transaction and
// the lookup after it would fail. Call it outside one.
StoredOutcome settleOutcome(Connection& connection, const QString& user, const QString& requestId) {
  if (insertOutcome(connection, false, user, requestId, "N", QByteArray())) return {OutcomeState::GivenUp, {}};
  return storedOutcome(connection, user, requestId);
}

void purgeApplyOutcomes(Connection& connection, int retentionHours) {
  const std::int64_t cutoff =
      static_cast<std::int64_t>(QDateTime::currentMSecsSinceEpoch()) - std::int64_t{retentionHours} * 3600 * 1000;
  connection.execute(QStringLiteral("DELETE FROM ZN_APLIC WHERE MSE_APLI < :OLD"),
                     {{QStringLiteral("OLD"), db::Variant(cutoff), db::FieldType::LargeInt}});
}

}  // namespace zentio::server
