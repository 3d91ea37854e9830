#pragma once

// The known outcome of an apply. A client names each apply with a request id of its own choosing; the server
// records the id of every committed apply, in the apply's own transaction, with the reply it gave (ZN_APLIC, per
// user). A retried apply with a recorded id is answered from the record and never applied again, and a client
// that lost the answer asks for the id: an id not recorded by then is recorded as given up, so an apply of it
// still under way can no longer commit and the answer stays true.

#include "engines/database.h"

#include <QByteArray>
#include <QString>

namespace zentio::server {

enum class OutcomeState { Unknown, Applied, GivenUp };

struct StoredOutcome {
  OutcomeState state = OutcomeState::Unknown;
  QByteArray reply;  // the serialised reply of an applied request
};

// Letters, digits, '-' and '_', 1 to 64 of them.
bool isValidRequestId(const QString& requestId);

StoredOutcome storedOutcome(Connection& connection, const QString& user, const QString& requestId);
// Within the apply's transaction, before it commits. Throws OutcomeTaken when the id is recorded already (another
// apply of it committed, or it was given up).
void recordApplied(Connection& connection, const QString& user, const QString& requestId, const QByteArray& reply);
// The final outcome of the id: Applied with its reply, or GivenUp (recorded so now, when it was unknown).
StoredOutcome settleOutcome(Connection& connection, const QString& user, const QString& requestId);
void purgeApplyOutcomes(Connection& connection, int retentionHours);

class OutcomeTaken : public std::runtime_error {
 public:
  OutcomeTaken() : std::runtime_error("the request id is recorded already") {}
};

}  // namespace zentio::server
