#pragma once

// The group changes a user made through EjecutarSQL, kept so that the last one can be undone: each is written with
// its operations-log row (GN_LOGBO) and the before-images of its rows in the transaction of the statement itself,
// and the user's last one in the program and company is restored whole, in one transaction, unless any of its rows
// changed since.

#include "auth/call_context.h"

#include <QDateTime>

namespace zentio::server::methods {

struct GroupChange {
  QString id;
  QString kind;   // "D" group delete, "E" group update
  QString table;  // the operations log's table part
  QString statement;
  std::int64_t rows = 0;
  QDateTime time;
  QString state;  // "A" may be undone, "R" undone, "S" followed by a later one
};

// A fresh change id, for Connection::beginRowImages before the statement runs.
QString newGroupChangeId();

// After the statement ran and its images were kept, in its transaction: the change, its log row, and the end of
// the images of the user's earlier changes in the program and company (only the last one can be undone).
void recordGroupChange(CallContext& context, const QString& id, const QString& statement, std::int64_t rows);

// The session user's last group change in the session's program and company, if any.
std::optional<GroupChange> lastGroupChange(CallContext& context);

struct UndoOutcome {
  bool ok = false;
  std::int64_t rows = 0;
  QString message;  // the answer for the user when not ok
};

// Undoes the session user's last group change, `id` when given (the one the user was shown): the rights it
// needed, its rows as they were before it, in one transaction with a log row; nothing when any row changed since.
UndoOutcome undoLastGroupChange(CallContext& context, const QString& id);

// The operations log's table part of a group statement (type "D" or "E").
QString logTablePart(const QString& statement, const QString& type);

}  // namespace zentio::server::methods
