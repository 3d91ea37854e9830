#pragma once

// ProgramLogin. Request (array of eight): 0 connection identity (passed through), 1 user code, 2 password,
// 3 user type letter (informative: the server's own type counts), 4 company code, 5 program name, 6 client IP
// address, 7 protocol. Answer (array 0..15): 0 engine word ("PG" / "SQLITE"), 1 database name, 2 server name,
// 3 message, 4 deny access, 5 false, 6 the user has companies, 7 company codes and 8 names (comma text),
// 9 server version, 10 server date and time, 11 permission string, 12 0, 13 short date format, 14 thread count,
// 15 false. A refused login answers with element 4 true, the message in 3 and nothing else.

#include "auth/call_context.h"

namespace zentio::server::methods {

struct LoginOutcome {
  std::int32_t status = 0;  // 1: the request could not be read (the client shows "Error al iniciar sesión")
  db::Variant answer;
  QString message;
};

// Fills the session (user, program, company, authenticated) when the login is granted.
LoginOutcome programLogin(CallContext& context, const db::Variant& request);

}  // namespace zentio::server::methods
