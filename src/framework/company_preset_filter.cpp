/*
 * Reads and rewrites the preset filter by searching and cutting text, without parsing SQL. The
 * filter is used in two ways: presetConditions turns it into conditions for a statement, and
 * presetValues into field and value pairs, which appendPresetRecord writes into a new record.
 * mainTableAlias and presetCompanyCondition supply the alias and the opening condition that the
 * rebuilt filter follows. The functions keep no state between calls.
 */
#include "framework/company_preset_filter.h"

#include "db/dataset.h"
#include "db/field.h"
#include "util/delphi_format.h"

#include <QRegularExpression>

namespace zentio::framework {

namespace {

// Both readings of the filter cut it at the same places, whatever the letter case of its AND words.
QStringList conditionsOf(const QString& presetFilter) {
  return presetFilter.split(QStringLiteral("AND"), Qt::KeepEmptyParts, Qt::CaseInsensitive);
}

QString withoutWords(QString text, const QStringList& words) {
  for (const QString& word : words) text.remove(word, Qt::CaseInsensitive);
  return text;
}

bool isTextField(db::FieldType type) {
  return type == db::FieldType::String || type == db::FieldType::FixedChar || type == db::FieldType::WideString;
}

}  // namespace

bool presetFilterMark(const QString& presetFilter, const QStringList& fieldNames) {
  const QString filter = presetFilter.trimmed().toUpper();
  if (filter.isEmpty()) return false;
  for (const QString& name : fieldNames) {
    const QString upper = name.trimmed().toUpper();
    // Any text contains an empty string, so a blank field name has to be passed over or it would
    // switch the mark on.
    if (!upper.isEmpty() && filter.contains(upper)) return true;
  }
  return false;
}

// For "select * from EMPL a, DEPT d where ..." and table EMPL, the list is cut to "EMPL A, DEPT
// D"; the first element has its blank at 4, and what follows gives "A". The alias comes back in
// upper case.
QString mainTableAlias(const QString& statement, const QString& mainTable) {
  const int from = static_cast<int>(statement.indexOf(QStringLiteral("FROM"), 0, Qt::CaseInsensitive));
  if (from < 0) return {};
  QString tables = statement.mid(from + 4).toUpper().trimmed();
  const int where = static_cast<int>(tables.indexOf(QStringLiteral("WHERE")));
  if (where >= 0) tables = tables.left(where);
  const QString table = mainTable.trimmed().toUpper();
  // An empty name would be found in every element and return some other table's alias.
  if (table.isEmpty()) return {};
  for (const QString& element : tables.split(QLatin1Char(','))) {
    // Line breaks count as blanks between a table and its alias.
    const QString item = QString(element).replace(QRegularExpression(QStringLiteral("\\s")), QStringLiteral(" "));
    const QString trimmed = item.trimmed();
    const int blank = static_cast<int>(trimmed.indexOf(QLatin1Char(' ')));
    if (trimmed.contains(table) && blank >= 0) return trimmed.mid(blank).trimmed();
  }
  return {};
}

// Alias "A", company "5" and a statement with WHERE give " AND A.COD_EMPR = 5"; no alias and no
// WHERE give " WHERE COD_EMPR = 5".
QString presetCompanyCondition(const QString& alias, const QString& company, bool statementHasWhere) {
  const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  return (statementHasWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + prefix +
         QStringLiteral("COD_EMPR = ") + company;
}

QString presetConditions(const QString& presetFilter, const QString& alias) {
  const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
  QString rebuilt;
  // The search for "UPPER(" below is case-sensitive, hence the upper-casing; it changes quoted
  // values too.
  for (const QString& piece : conditionsOf(presetFilter.toUpper())) {
    const QString condition = piece.trimmed();
    if (condition.isEmpty()) continue;  // before the filter's leading AND
    const int upper = static_cast<int>(condition.indexOf(QStringLiteral("UPPER(")));
    if (upper >= 0) {
      // The alias belongs inside the function call. With alias A, "UPPER(NOM_EMPL) = 'X'" loses
      // its six leading characters and becomes " AND UPPER(A.NOM_EMPL) = 'X'".
      rebuilt += QStringLiteral(" AND UPPER(") + prefix + QString(condition).remove(upper, 6).trimmed();
    } else {
      rebuilt += QStringLiteral(" AND ") + prefix + condition;
    }
  }
  return rebuilt;
}

// "AND UPPER(Nom_Empl) = 'Xy'" gives NOM_EMPL and Xy: the field is upper-cased, the value keeps
// its case.
std::vector<std::pair<QString, QString>> presetValues(const QString& presetFilter) {
  std::vector<std::pair<QString, QString>> values;
  for (const QString& piece : conditionsOf(presetFilter)) {
    const QString condition = QString(piece).remove(QLatin1Char(' '));
    const int equals = static_cast<int>(condition.indexOf(QLatin1Char('=')));
    // Also drops the empty piece before a leading AND.
    if (equals < 0) continue;
    const QString field = withoutWords(condition.left(equals).toUpper().trimmed(),
                                       {QStringLiteral("UPPER"), QStringLiteral("("), QStringLiteral(")")});
    const QString value =
        withoutWords(condition.mid(equals + 1).trimmed(),
                     {QStringLiteral("UPPER"), QStringLiteral("("), QStringLiteral(")"), QStringLiteral("'")});
    if (!field.isEmpty()) values.emplace_back(field, value);
  }
  return values;
}

void appendPresetRecord(db::DataSet& dataSet, const QString& presetFilter) {
  // The record is filled but not posted here.
  dataSet.append();
  for (const auto& [name, value] : presetValues(presetFilter)) {
    db::Field* field = dataSet.findField(name);
    if (!field) continue;
    if (isTextField(field->dataType())) {
      field->setAsString(value);
    } else {
      field->setAsFloat(util::strToFloat(value));
    }
  }
}

}  // namespace zentio::framework
