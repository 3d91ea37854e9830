#pragma once

// Failed logins slow down and then lock: counted per user and per client address in ZN_INTEN, so every server of
// one database sees the same counts. After `delayAfterFailures` failures a key must wait before its next attempt
// (the wait doubles with each failure); after `lockAfterFailures` failures of a user the account is locked for
// `lockSeconds`. A success clears the user's count; failures older than the lock time are forgotten.

#include "auth/call_context.h"

#include <QString>

#include <cstdint>

namespace zentio::server {

enum class LoginGate { Open, Wait, Locked };

// Whether an attempt of `user` from `address` (empty: unknown) may be checked now. Reads only.
LoginGate loginGate(Connection& connection, const LoginLimits& limits, const QString& user, const QString& address);
void recordLoginFailure(Connection& connection, const LoginLimits& limits, const QString& user, const QString& address);
void recordLoginSuccess(Connection& connection, const QString& user);
// Forgets counts whose last failure is older than the lock time and whose lock has ended.
void purgeLoginFailures(Connection& connection, const LoginLimits& limits);

inline constexpr const char* kAccountLockedMessage =
    "La cuenta está bloqueada temporalmente por intentos fallidos. Intente de nuevo más tarde.";
inline constexpr const char* kLoginWaitMessage =
    "Demasiados intentos fallidos de inicio de sesión. Espere unos segundos e intente de nuevo.";

}  // namespace zentio::server
