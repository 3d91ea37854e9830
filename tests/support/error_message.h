#pragma once

// The message of the error a call raises, for tests that check what the user or the caller is told:
//   EXPECT_EQ(errorMessage<SqlError>([&] { connection->query(sql); }), QStringLiteral("..."));
// A call that raises nothing, or an error of another kind, fails the test and gives an empty message.

#include <gtest/gtest.h>

#include <QString>

#include <concepts>
#include <exception>
#include <string>
#include <typeinfo>
#include <utility>

namespace zentio::support {

template <typename Error>
QString messageOf(const Error& error) {
  if constexpr (requires {
                  { error.message() } -> std::convertible_to<QString>;
                }) {
    return error.message();
  } else {
    return QString::fromUtf8(error.what());
  }
}

// `inspect`, when given, sees the error itself (its code, its reason) before it is reduced to its message.
template <typename Error = std::exception, typename Call, typename Inspect = void (*)(const Error&)>
QString errorMessage(
    Call&& call, Inspect&& inspect = [](const Error&) {}) {
  try {
    std::forward<Call>(call)();
  } catch (const Error& error) {
    std::forward<Inspect>(inspect)(error);
    return messageOf(error);
  } catch (const std::exception& other) {
    ADD_FAILURE() << "raised " << typeid(other).name() << " instead of " << typeid(Error).name() << ": "
                  << other.what();
    return {};
  }
  ADD_FAILURE() << "raised no " << typeid(Error).name();
  return {};
}

}  // namespace zentio::support
