#pragma once

// EjecutarSQL: the group delete and group update of the maintenance forms and the card numbering of the card
// printing, each one UPDATE or DELETE statement with its parameter values.

#include "auth/call_context.h"

namespace zentio::server::methods {

struct StatementOutcome {
  bool ok = false;
  std::int64_t rows = 0;
  QString error;  // the answer for the user when not ok
};

// request: element 0 the statement, further elements the values of its parameters in order of appearance.
StatementOutcome runGroupStatement(CallContext& context, const db::Variant& request);
// The rows the statement would change, counted by running it under the same rules in a transaction that is rolled
// back: the same rows the user is asked about are the ones a following run changes, unless others change them
// meanwhile.
StatementOutcome countGroupStatement(CallContext& context, const db::Variant& request);

// The suite writes its group statements for Oracle and SQL Server ("DELETE TABLE WHERE ...", "SET ALIAS.COLUMN
// = ..."); this gives the form the engine accepts. Text inside quotes is never touched.
QString normaliseGroupStatement(const QString& statement, EngineKind engine);

}  // namespace zentio::server::methods
