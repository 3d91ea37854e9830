/*
 * Keeps one program's Word merge definitions in the table GN_CWORD. QryGnCword holds the rows and
 * is opened on first use; reading, updating and removing all work on its current row, so locate()
 * has to succeed before current(), edit() or deleteRecord(). QryTemporal serves a separate query
 * for the highest number, which append() uses to number a new row.
 */
#include "merge/word_merge_store.h"

#include "data/sdcomconnection.h"
#include "db/variant.h"

#include <algorithm>
#include <utility>

namespace zentio::merge {

namespace {

const QString kNumber = QStringLiteral("RMT_CWOR");

QString text(const db::DataSet& dataSet, const char* field) {
  return dataSet.fieldByName(QString::fromLatin1(field)).asString().trimmed();
}

void set(db::DataSet& dataSet, const char* field, const db::Variant& value) {
  dataSet.fieldByName(QString::fromLatin1(field)).setValue(value);
}

}  // namespace

// Reverses the comma-joined list written by append(), dropping blanks: "A, ,B " gives "A" and "B".
// A field name therefore cannot contain a comma.
QStringList storedFieldNames(const QString& value) {
  QStringList names;
  for (const QString& name : value.split(QLatin1Char(','))) {
    if (!name.trimmed().isEmpty()) names << name.trimmed();
  }
  return names;
}

WordMergeStore::WordMergeStore(data::SDCOMConnection& connection, QString program)
    : connection_(&connection), program_(std::move(program)) {
  QryGnCword.setProviderName(QString::fromLatin1(kProvider));
  QryGnCword.setRemoteServer(connection_);
  QryGnCword.setSMainTable(QStringLiteral("GN_CWORD"));
  QryGnCword.setCommandText(QString::fromLatin1(kStatement));
  QryTemporal.setProviderName(QStringLiteral("DtsPTemporal"));
  QryTemporal.setRemoteServer(connection_);
  QryTemporal.setAutoApply(false);
}

// Closed first so that the query runs again with the program as its parameter.
void WordMergeStore::open() {
  QryGnCword.close();
  QryGnCword.paramByName(QStringLiteral("FORCWOR")).setAsString(program_);
  QryGnCword.open();
}

WordMergeDefinition WordMergeStore::current() const {
  WordMergeDefinition definition;
  definition.number = QryGnCword.fieldByName(kNumber).asInteger();
  definition.name = text(QryGnCword, "NOM_CWOR");
  definition.templatePath = text(QryGnCword, "RUT_PLAN");
  definition.dataPath = text(QryGnCword, "RUT_DATA");
  definition.fields = storedFieldNames(QryGnCword.fieldByName(QStringLiteral("CAM_GENE")).asString());
  return definition;
}

std::vector<WordMergeDefinition> WordMergeStore::definitions() {
  if (!QryGnCword.active()) open();
  std::vector<WordMergeDefinition> all;
  all.reserve(static_cast<std::size_t>(QryGnCword.recordCount()));
  // The loop moves the same cursor that the other methods rely on, so the position is kept before
  // it starts.
  db::BookmarkKeeper keep(QryGnCword);
  for (QryGnCword.first(); !QryGnCword.eof(); QryGnCword.next()) all.push_back(current());
  return all;
}

bool WordMergeStore::locate(int number) {
  if (!QryGnCword.active()) open();
  return QryGnCword.locate(kNumber, db::Variant(number));
}

// current() reads whichever row the cursor is on, hence the check of locate() first.
std::optional<WordMergeDefinition> WordMergeStore::find(int number) {
  if (!locate(number)) return std::nullopt;
  return current();
}

// Starts at the count plus one and climbs past numbers in use: with 1, 2 and 4 stored it starts at
// 4 and answers 5, not the gap at 3. It is a proposal; append() takes its number from
// nextStoredNumber().
int WordMergeStore::proposedNumber() {
  const std::vector<WordMergeDefinition> all = definitions();
  int number = static_cast<int>(all.size()) + 1;
  auto taken = [&all](int n) {
    return std::any_of(all.begin(), all.end(), [n](const WordMergeDefinition& d) { return d.number == n; });
  };
  while (taken(number)) ++number;
  return number;
}

int WordMergeStore::nextStoredNumber() {
  QryTemporal.close();
  QryTemporal.setCommandText(QString::fromLatin1(kMaxStatement));
  QryTemporal.paramByName(QStringLiteral("FORCWOR")).setAsString(program_);
  QryTemporal.open();
  const db::Variant highest = QryTemporal.fieldByName(QStringLiteral("MAXIMO")).value();
  QryTemporal.close();
  // An empty or null maximum starts the numbering at 1; a maximum of 5 gives 6.
  return highest.isEmptyOrNull() ? 1 : highest.toInt() + 1;
}

// Answers the number given to the new row; any number in the definition passed in is ignored.
int WordMergeStore::append(const WordMergeDefinition& definition, const QString& user) {
  if (!QryGnCword.active()) open();
  // Number and server date are fetched before append(), so a failure in either leaves no half-made
  // row behind.
  const int number = nextStoredNumber();
  std::vector<db::Variant> noArgs;
  const db::Variant now = connection_->call(QStringLiteral("BuscarFechaServidor"), noArgs);
  QryGnCword.append();
  try {
    set(QryGnCword, "ACT_ESTA", QStringLiteral("A"));
    set(QryGnCword, "ACT_USUA", user);
    set(QryGnCword, "ACT_HORA", now);
    set(QryGnCword, "FOR_CWOR", program_);
    set(QryGnCword, "RMT_CWOR", number);
    set(QryGnCword, "NOM_CWOR", definition.name.trimmed());
    set(QryGnCword, "RUT_PLAN", definition.templatePath.trimmed());
    set(QryGnCword, "RUT_DATA", definition.dataPath.trimmed());
    QStringList names;
    names.reserve(definition.fields.size());
    for (const QString& name : definition.fields) names << name.trimmed();
    set(QryGnCword, "CAM_GENE", names.join(QLatin1Char(',')));
    QryGnCword.post();
  } catch (...) {
    // A row the server refused is not left pending: the next store starts from the stored rows.
    if (QryGnCword.state() == db::DataSetState::Insert) QryGnCword.cancel();
    // Rethrown after the clean-up, so the caller learns that nothing was stored.
    throw;
  }
  return number;
}

// Changes the name and the two paths; the field list keeps its stored value. A number that is not
// found is ignored without an error.
void WordMergeStore::update(int number, const QString& name, const QString& dataPath, const QString& templatePath) {
  if (!locate(number)) return;
  QryGnCword.edit();
  try {
    set(QryGnCword, "NOM_CWOR", name.trimmed());
    set(QryGnCword, "RUT_DATA", dataPath.trimmed());
    set(QryGnCword, "RUT_PLAN", templatePath.trimmed());
    QryGnCword.post();
  } catch (...) {
    // The state is checked because the failure may come when the row is no longer being edited,
    // and then there is nothing to cancel.
    if (QryGnCword.state() == db::DataSetState::Edit) QryGnCword.cancel();
    throw;
  }
}

// Deletes the row that locate() made current; false means that no such number was found. The
// documents on disk are not touched here.
bool WordMergeStore::remove(int number) {
  if (!locate(number)) return false;
  QryGnCword.deleteRecord();
  return true;
}

}  // namespace zentio::merge
