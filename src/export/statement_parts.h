#pragma once

// The parts of a main statement that an export of a detail or of an export statement of its own takes over: the
// conditions (from "WHERE" to before "ORDER BY", or to the end) and the ordering (from "ORDER BY" to the end).

#include <QString>

namespace zentio::exporting {

QString conditionPart(const QString& statement);
QString orderPart(const QString& statement);
// The conditions as they join a statement: when the statement has a "WHERE" already, the first "WHERE" of the
// conditions becomes "AND".
QString conditionsFor(const QString& statement, const QString& conditions);

}  // namespace zentio::exporting
