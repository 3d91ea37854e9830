#pragma once

// TNvFrxDataSet and TNvFrxDBComponents: a report's own queries on the application server. A query of the template
// (report::ReportQuery) runs its statement through "DtsPTemporal" on its connection, or on the default database
// of the most recently created TNvFrxDBComponents still alive; its parameters take the values of their report
// expressions before the report starts. The server runs the statement under the session's rights, as any open.

#include "data/sclientdataset.h"
#include "report/report_template.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace zentio::data {
class SDCOMConnection;
}
namespace zentio::report {
class ReportEngine;
}

namespace zentio::dynreport {

class TNvFrxDBComponents {
 public:
  static constexpr const char* kDescription = "Nortaveil FrxDBComponents";

  // The new one becomes the current one; the one current before comes back when it goes.
  TNvFrxDBComponents();
  ~TNvFrxDBComponents();
  TNvFrxDBComponents(const TNvFrxDBComponents&) = delete;
  TNvFrxDBComponents& operator=(const TNvFrxDBComponents&) = delete;

  data::SDCOMConnection* DefaultDatabase = nullptr;
  // The connections a template may name, by name; the designer lists them.
  std::map<QString, data::SDCOMConnection*> connections;

  static TNvFrxDBComponents* current();
};

class TNvFrxDataSet {
 public:
  static constexpr const char* kDescription = "Nortaveil FrxDataset";

  explicit TNvFrxDataSet(const QString& name);
  ~TNvFrxDataSet();
  TNvFrxDataSet(const TNvFrxDataSet&) = delete;
  TNvFrxDataSet& operator=(const TNvFrxDataSet&) = delete;

  const QString& name() const { return name_; }
  data::SClientDataSet& dataSet() { return query_; }

  // The statement's lines: copied to the remote dataset, whose parameters are made again from the ":NAME"
  // markers; the engine's parameters follow (kept by name, new ones added, gone ones dropped).
  const QStringList& SQL() const { return sql_; }
  void setSQL(const QStringList& lines);
  std::vector<report::ReportQueryParam>& Params() { return params_; }

  // The connection by its name; an empty or unknown name means the default database.
  void setDatabase(const QString& connectionName);
  const QString& databaseName() const { return databaseName_; }
  data::SDCOMConnection* Database() const { return connection_; }
  bool connected() const { return connection_ != nullptr; }
  // A connection that goes away leaves the query on the default database.
  void connectionRemoved(const data::SDCOMConnection* connection);

  // The template's query and back.
  void load(const report::ReportQuery& query);
  report::ReportQuery save() const;

  // Before the report starts: the database again (the current default applies), the parameters from their
  // expressions, then the statement is opened. While loading or designing, expressions are not evaluated.
  void prepareParams(report::ReportEngine* engine, bool designing);
  void beforeStartReport(report::ReportEngine& engine);

  // The fields the designer lists: none while the query has neither field aliases nor statement lines.
  QStringList designFields() const;

 private:
  void syncParams();

  QString name_;
  data::SClientDataSet query_;
  QStringList sql_;
  QString databaseName_;
  data::SDCOMConnection* connection_ = nullptr;
  std::vector<report::ReportQueryParam> params_;
};

// The queries of a template made into report data sets of the engine, opened before every pass.
class ReportQueries {
 public:
  ReportQueries(report::Report& report, report::ReportEngine& engine);
  TNvFrxDataSet* find(const QString& name);

 private:
  std::vector<std::unique_ptr<TNvFrxDataSet>> queries_;
};

}  // namespace zentio::dynreport
