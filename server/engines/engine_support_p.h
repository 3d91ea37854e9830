#pragma once

// Pieces both engines share: binding parameters by name, the text form of dates, and type names.

#include "engines/database.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace zentio::server::detail {

// The values for the statement's parameter slots, in slot order. A slot without a value and a value the
// statement does not use are both errors (the caller's statement and parameters do not match).
std::vector<const Param*> bindOrder(const QStringList& slotNames, const std::vector<Param>& params,
                                    const QString& statement);

// The value converted to the declared parameter type (Unknown: unchanged). Throws SqlError when it does not convert.
db::Variant typedValue(const Param& param, const QString& statement);

// A local date and time from the forms parseWallClock() reads (date_text.h); invalid QDateTime otherwise.
QDateTime parseDateTime(const QString& text);

// Column type from a declared SQL type ("VARCHAR(30)", "SMALLINT", "TIMESTAMP"...), with its character size.
db::FieldType typeFromDeclaration(const QString& declared, int* size);

}  // namespace zentio::server::detail
