/*
 * Runs the queries a report template carries on the application server and hands their rows to the
 * report engine. ReportQueries makes one TNvFrxDataSet for each template query, registers its
 * dataset and hooks the report start; at that moment each query looks up its connection, fills its
 * parameters and opens. Connections come from the newest living TNvFrxDBComponents, found through
 * one shared list. The hook points back to ReportQueries, which must therefore outlive the
 * engine's runs.
 */
#include "export/dynreport/tnvfrxdataset.h"

#include "data/sdcomconnection.h"
#include "report/report_engine.h"
#include "util/exceptions.h"

#include <algorithm>

namespace zentio::dynreport {

namespace {

std::vector<TNvFrxDBComponents*>& stack() {
  static std::vector<TNvFrxDBComponents*> components;
  return components;
}

// A parameter's expression as the designer's pick-lists write it ("[QryGnEmpre."COD_EMPR"]") or bare.
QString bareExpression(const QString& expression) {
  QString text = expression.trimmed();
  // Only a single bracketed item is stripped. "[A] + [B]" also starts and ends with brackets, but
  // its two "[" leave it whole; cutting the ends would give "A] + [B".
  if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')) && text.count(QLatin1Char('[')) == 1)
    return text.mid(1, text.size() - 2);
  return text;
}

bool isDateOrTime(db::FieldType type) {
  return type == db::FieldType::Date || type == db::FieldType::Time || type == db::FieldType::DateTime;
}

}  // namespace

TNvFrxDBComponents::TNvFrxDBComponents() {
  stack().push_back(this);
}

TNvFrxDBComponents::~TNvFrxDBComponents() {
  // Whichever goes, none is left behind to be used after it is gone.
  auto& all = stack();
  // Removal is by value, so objects may go in any order: with A then B created, losing A leaves B
  // current, and losing B brings A back.
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

TNvFrxDBComponents* TNvFrxDBComponents::current() {
  return stack().empty() ? nullptr : stack().back();
}

TNvFrxDataSet::TNvFrxDataSet(const QString& name) : name_(name), query_(name) {
  query_.setProviderName(QStringLiteral("DtsPTemporal"));
  query_.setSAuditFields(false);
  query_.setReadOnly(true);
  setDatabase(QString());
}

TNvFrxDataSet::~TNvFrxDataSet() = default;

void TNvFrxDataSet::setSQL(const QStringList& lines) {
  sql_ = lines;
  query_.close();
  query_.setCommandText(lines.join(QStringLiteral("\r\n")));
  syncParams();
}

void TNvFrxDataSet::syncParams() {
  std::vector<report::ReportQueryParam> synced;
  const db::Params& markers = query_.params();
  synced.reserve(static_cast<size_t>(markers.count()));
  for (int i = 0; i < markers.count(); ++i) {
    const QString& marker = markers[i].name();
    const auto kept = std::find_if(params_.begin(), params_.end(), [&marker](const report::ReportQueryParam& p) {
      return p.name.compare(marker, Qt::CaseInsensitive) == 0;
    });
    // With A and B known and a statement that now has :B and :C, the result is B with its type,
    // expression and value, then C as Unknown and empty.
    synced.push_back(kept != params_.end() ? *kept : report::ReportQueryParam{marker, db::FieldType::Unknown, {}, {}});
  }
  params_ = std::move(synced);
}

void TNvFrxDataSet::setDatabase(const QString& connectionName) {
  databaseName_ = connectionName;
  connection_ = nullptr;
  if (TNvFrxDBComponents* components = TNvFrxDBComponents::current()) {
    // An unknown name stays in databaseName_ although the default is used, so save() returns it
    // and a later call can still find it.
    const auto named = components->connections.find(connectionName);
    connection_ = !connectionName.isEmpty() && named != components->connections.end() ? named->second
                                                                                      : components->DefaultDatabase;
  }
  query_.setRemoteServer(connection_);
}

void TNvFrxDataSet::connectionRemoved(const data::SDCOMConnection* connection) {
  if (connection_ == connection) setDatabase(QString());
}

void TNvFrxDataSet::load(const report::ReportQuery& query) {
  // The parameters go in first because setSQL matches the new markers against params_; in the
  // other order their types and expressions would not be synchronised with the statement.
  params_ = query.params;
  setSQL(query.sql);
  setDatabase(query.database);
}

report::ReportQuery TNvFrxDataSet::save() const {
  return {name_, sql_, databaseName_, params_};
}

void TNvFrxDataSet::prepareParams(report::ReportEngine* engine, bool designing) {
  db::Params& remote = query_.params();
  for (int i = 0; i < remote.count(); ++i) {
    db::Param& param = remote[i];
    const auto own = std::find_if(params_.begin(), params_.end(), [&param](const report::ReportQueryParam& p) {
      return p.name.compare(param.name(), Qt::CaseInsensitive) == 0;
    });
    if (own == params_.end()) continue;
    param.clear();
    param.setDataType(own->type);
    // While designing, without an engine or with a blank expression, the value already held is
    // used.
    if (!own->expression.trimmed().isEmpty() && !designing && engine)
      own->value = engine->evaluate(bareExpression(own->expression));
    if (own->value.isEmptyOrNull()) continue;
    if (isDateOrTime(own->type)) {
      param.setValue(own->value);
    } else {
      // The value's text, under the parameter's declared type.
      param.setAsString(own->value.toString());
      if (own->type != db::FieldType::Unknown) param.setDataType(own->type);
    }
  }
}

void TNvFrxDataSet::beforeStartReport(report::ReportEngine& engine) {
  setDatabase(databaseName_);
  prepareParams(&engine, false);
  // Closing first makes a second pass run the statement again with the new parameters; a query
  // with blank SQL stays closed.
  query_.close();
  if (sql_.join(QString()).trimmed().isEmpty()) return;
  try {
    query_.open();
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    // The report names the query whose statement failed.
    throw Exception(name_ + QStringLiteral(": ") + e.message());
  }
}

QStringList TNvFrxDataSet::designFields() const {
  QStringList fields;
  if (sql_.isEmpty() && query_.fieldCount() == 0) return fields;
  for (int i = 0; i < query_.fieldCount(); ++i) fields << query_.field(i).fieldName().toUpper();
  return fields;
}

ReportQueries::ReportQueries(report::Report& report, report::ReportEngine& engine) {
  queries_.reserve(report.queries.size());
  for (const report::ReportQuery& query : report.queries) {
    auto own = std::make_unique<TNvFrxDataSet>(query.name);
    own->load(query);
    engine.addDataSet(query.name, own->dataSet());
    queries_.push_back(std::move(own));
  }
  if (queries_.empty()) return;
  auto before = engine.OnStartReport;
  engine.OnStartReport = [this, before](report::ReportEngine& running) {
    // Each query is open before the next one's parameters are evaluated, and the hook set earlier
    // runs last. If a query throws, neither the later ones nor that hook run.
    for (auto& query : queries_) query->beforeStartReport(running);
    if (before) before(running);
  };
}

TNvFrxDataSet* ReportQueries::find(const QString& name) {
  for (auto& query : queries_)
    if (query->name().compare(name, Qt::CaseInsensitive) == 0) return query.get();
  return nullptr;
}

}  // namespace zentio::dynreport
