#pragma once

// The master form's quick filters as statement text: the conditions of a saved query of the criteria dialog, its
// ordering, and the head the base statement keeps. Both filters always keep the company condition.

#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace zentio::framework {

// How the main dataset holds a field a saved query names.
enum class FilterFieldKind { Date, String, Other };

// The saved query's conditions as "WHERE [A.]COD_EMPR = N AND ..."; `fieldKind` answers for the field name F
// (raising when the dataset has no such field). Date placeholders are left out. With no condition at all the
// clause is the company condition alone.
QString savedQueryWhere(const std::vector<std::pair<QString, QString>>& conditions, const QString& alias,
                        const QString& company, const std::function<FilterFieldKind(const QString&)>& fieldKind);

// "ORDER BY COLUMN DIRECTION, ..." from the values of the saved query's ORDER section; empty without any.
QString savedQueryOrder(const std::vector<QString>& orderings);

// The statement for the clause W and the ordering O: the base statement's head (what precedes its WHERE), or the
// head up to its company condition, which W then carries without its own WHERE.
QString filteredStatement(const QString& base, const QString& alias, const QString& company, const QString& where,
                          const QString& order);

}  // namespace zentio::framework
