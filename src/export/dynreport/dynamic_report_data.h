#pragma once

// The datasets of the dynamic-report dialogs and what they do on the server: a program's stored reports
// (GN_DREPO through "DtsPTemporal"), the next number, the company header data, storing a new report and reading
// a stored template. The dialogs set the audit fields themselves.

#include "data/sclientdataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zentio::data {
class SDCOMConnection;
}

namespace zentio::dynreport {

class DynamicReportData {
 public:
  DynamicReportData();
  DynamicReportData(const DynamicReportData&) = delete;
  DynamicReportData& operator=(const DynamicReportData&) = delete;

  void setConnection(data::SDCOMConnection* connection);
  data::SDCOMConnection* connection() const { return connection_; }

  data::SClientDataSet QryGnDrepo{QStringLiteral("QryGnDrepo")};
  data::SClientDataSet QryMaximo{QStringLiteral("QryMaximo")};
  data::SClientDataSet QryGnEmpre{QStringLiteral("QryGnEmpre")};

  // Reads the program's stored reports into QryGnDrepo.
  void openReports(const QString& program);
  // The numbers of the program's stored reports.
  std::vector<int> storedNumbers(const QString& program);
  // The number the next stored report gets.
  int nextNumber(const QString& program);
  // The company header data: the company's row through "DtsGnEmpre", the default company's for company 0.
  void openCompany(std::int16_t company);
  // Appends and sends a new report of the program; the server's error reaches the caller.
  void store(const QString& program, const QString& user, const QString& name, const QByteArray& plan);
  // The stored template of report `number`; nothing when there is no such report or its template is empty.
  std::optional<QByteArray> storedPlan(const QString& program, int number);

  // The server's date and time for the audit fields.
  QDateTime serverTime();

 private:
  data::SDCOMConnection* connection_ = nullptr;
};

// A refused change is kept in the change log and its message raised by the post, delete or apply, so the
// dialogs say it with their own prefix; no reconcile dialog stands between.
void keepRefusedChanges(data::SClientDataSet& dataSet, QString* firstError = nullptr);

// The audit fields of a row the dialogs add ("A") or change ("M").
void stampAudit(db::DataSet& dataSet, const QString& user, const QDateTime& when, const QString& state);

}  // namespace zentio::dynreport
