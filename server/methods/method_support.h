#pragma once

// Small helpers shared by the suite's methods: reading the late-bound arguments and the caller's rights.

#include "auth/call_context.h"
#include "auth/rights.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace zentio::server::methods {

// A failure whose text is the answer for the user (Spanish, as the suite shows it).
class MethodError : public std::runtime_error {
 public:
  explicit MethodError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& message() const { return message_; }

 private:
  QString message_;
};

// The argument at index, which the client must have sent (by-reference slots are sent even when empty).
db::Variant& argument(std::vector<db::Variant>& args, std::size_t index, const char* method);

// Element i of an array argument; empty when the value is not an array or too short.
db::Variant element(const db::Variant& array, int index);

// A company number as sent: an array holding it, or the number itself (small integer, integer or digits).
std::int16_t companyFrom(const db::Variant& value);

// The session user's rights on the session program in the session company.
Rights sessionRights(CallContext& context);

QDateTime serverNow();

}  // namespace zentio::server::methods
