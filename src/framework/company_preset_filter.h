#pragma once

// The preset filter the shell passes to open the screen on given values ("AND COD_EMPL = 123 AND ..."): whether
// it concerns the main dataset, the conditions it adds to the main statement, and the values a new record takes
// from it when nothing matches.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zentio::db {
class DataSet;
}

namespace zentio::framework {

// On when the trimmed filter is not empty and, upper-cased, names one of the fields.
bool presetFilterMark(const QString& presetFilter, const QStringList& fieldNames);

// The alias the main table carries in the statement's FROM list, empty when it has none.
QString mainTableAlias(const QString& statement, const QString& mainTable);

// The company condition that opens the preset query: " AND " when the statement has its own WHERE clause.
QString presetCompanyCondition(const QString& alias, const QString& company, bool statementHasWhere);

// The filter rebuilt with the alias in front of every condition: " AND A.COD_EMPL = 123 AND UPPER(A.NOM_EMPL) = ...".
QString presetConditions(const QString& presetFilter, const QString& alias);

// Field and value of every "FIELD = value" condition, blanks, UPPER, parentheses and quotes removed.
std::vector<std::pair<QString, QString>> presetValues(const QString& presetFilter);

// Appends a record and fills it from the filter: text fields take the value as text, the others as a number.
// Conditions on fields the dataset does not have are left out.
void appendPresetRecord(db::DataSet& dataSet, const QString& presetFilter);

}  // namespace zentio::framework
