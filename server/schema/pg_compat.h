#pragma once

#include <QStringList>

namespace zentio::server::schema {

// Functions and operators that let the suite's statements run unchanged on PostgreSQL: UPPER over numbers (the
// suite compares UPPER(COD_EMPR) with a small-integer parameter) and LIKE between a number column and a text, as
// the query-by-example criteria write for numeric fields. Each statement can be run again safely.
QStringList postgresCompatibilityStatements();

}  // namespace zentio::server::schema
