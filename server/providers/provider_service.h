#pragma once

// Opening a provider and applying a delta to it: the data half of the server's contract.

#include "auth/call_context.h"
#include "wire/delta.h"

#include <functional>

namespace zentio::server {

// Runs the client's statement (or the provider's own when the client sends none) read-only, after resolving its
// engine sections and checking it is a single read. Throws sql::StatementRefused, SqlError or ProviderError.
QueryResult openProvider(CallContext& context, const QString& provider, const QString& statement,
                         const std::vector<Param>& params);
// The same read handed value by value to a sink (the server's reply), without a copy of the whole result.
void openProvider(CallContext& context, const QString& provider, const QString& statement,
                  const std::vector<Param>& params, RowSink& sink);

// The rows the same read would give, counted as the engine hands them over and never sent; the read is ended at
// settings.countDeadline (or the statement deadline when that is shorter) with StatementTimedOut.
std::int64_t countProvider(CallContext& context, const QString& provider, const QString& statement,
                           const std::vector<Param>& params);

// Applies the delta in one transaction on the provider's main table (or the statement's first FROM table). Any
// failing record rolls everything back; the answer lists every failing record (up to maxErrors + 1 of them when
// maxErrors is not negative). An empty answer means everything was written; then `refreshed` (when given)
// receives the stored row of every inserted record, as the database completed it.
// beforeCommit (when given) runs inside the transaction once every record is written, with the stored rows of the
// inserted ones; what it writes commits with the delta, and an exception from it rolls everything back.
using BeforeCommit = std::function<void(const std::vector<RefreshedRow>& stored)>;
std::vector<RecordError> applyUpdates(CallContext& context, const QString& provider, const QString& statement,
                                      const std::vector<DeltaRecord>& records, int maxErrors,
                                      std::vector<RefreshedRow>* refreshed = nullptr,
                                      const BeforeCommit& beforeCommit = {});

// Unknown provider, read-only provider, a target table that cannot be written.
class ProviderError : public std::runtime_error {
 public:
  explicit ProviderError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// The record errors of the dataset framework, as the reconcile step shows them.
inline constexpr const char* kRecordChanged = "Record changed by another user";
inline constexpr const char* kRecordNotFound = "Record not found or changed by another user";

}  // namespace zentio::server
