/*
 * Reads and stores the dynamic reports of a program in GN_DREPO and opens the company data for the
 * report header. setConnection has to come first, as the datasets fetch through that server.
 * openReports reloads the program's rows and is a step of storedNumbers, store and storedPlan, so
 * each of these replaces the rows and position an earlier call left in QryGnDrepo. store combines
 * the next free number, the server's time and the compressed template into one new row.
 */
#include "export/dynreport/dynamic_report_data.h"

#include "data/sdcomconnection.h"
#include "export/dynreport/dynamic_report.h"

namespace zentio::dynreport {

DynamicReportData::DynamicReportData() {
  for (data::SClientDataSet* d : {&QryGnDrepo, &QryMaximo, &QryGnEmpre}) {
    d->setProviderName(QStringLiteral("DtsPTemporal"));
    d->setSAuditFields(false);
  }
  QryGnDrepo.setSMainTable(QStringLiteral("GN_DREPO"));
  keepRefusedChanges(QryGnDrepo);
  QryGnDrepo.setCommandText(programReportsStatement());
  QryMaximo.setCommandText(nextNumberStatement());
}

void DynamicReportData::setConnection(data::SDCOMConnection* connection) {
  connection_ = connection;
  for (data::SClientDataSet* d : {&QryGnDrepo, &QryMaximo, &QryGnEmpre}) d->setRemoteServer(connection);
}

void DynamicReportData::openReports(const QString& program) {
  // Closed first so that the new program value takes effect on reopening.
  QryGnDrepo.close();
  QryGnDrepo.setCommandText(programReportsStatement());
  QryGnDrepo.paramByName(QStringLiteral("FORDREP")).setAsString(program);
  QryGnDrepo.open();
}

std::vector<int> DynamicReportData::storedNumbers(const QString& program) {
  openReports(program);
  std::vector<int> numbers;
  numbers.reserve(static_cast<size_t>(QryGnDrepo.recordCount()));
  const db::Field& number = QryGnDrepo.fieldByName(QStringLiteral("RMT_DREP"));
  for (int row = 0; row < QryGnDrepo.recordCount(); ++row) numbers.push_back(QryGnDrepo.valueAt(row, number).toInt());
  return numbers;
}

int DynamicReportData::nextNumber(const QString& program) {
  QryMaximo.close();
  QryMaximo.paramByName(QStringLiteral("FORDREP")).setAsString(program);
  QryMaximo.open();
  const int number = nextReportNumber(QryMaximo.fieldByName(QStringLiteral("MAXIMO")).value());
  QryMaximo.close();
  return number;
}

void DynamicReportData::openCompany(std::int16_t company) {
  QryGnEmpre.close();
  // Without a server there is no company data: the header prints empty.
  if (!connection_) return;
  // A given company goes through its own provider with the number as parameter, while 0 looks up
  // the default company by statement.
  if (company != 0) {
    QryGnEmpre.setProviderName(QStringLiteral("DtsGnEmpre"));
    QryGnEmpre.setCommandText(QString());
    // The provider's statement is the server's: its parameter is declared here.
    if (!QryGnEmpre.params().findParam(QStringLiteral("PSM_COD_EMPR")))
      QryGnEmpre.params().add(QStringLiteral("PSM_COD_EMPR"), db::FieldType::SmallInt);
    QryGnEmpre.paramByName(QStringLiteral("PSM_COD_EMPR")).setValue(db::Variant(company));
  } else {
    QryGnEmpre.setProviderName(QStringLiteral("DtsPTemporal"));
    QryGnEmpre.setCommandText(defaultCompanyStatement());
  }
  QryGnEmpre.open();
}

void DynamicReportData::store(const QString& program, const QString& user, const QString& name,
                              const QByteArray& plan) {
  // The number and the time are fetched before append, so a failure in either leaves no
  // half-filled row in QryGnDrepo.
  const int number = nextNumber(program);
  const QDateTime when = serverTime();
  openReports(program);
  QryGnDrepo.append();
  try {
    stampAudit(QryGnDrepo, user, when, QStringLiteral("A"));
    QryGnDrepo.fieldByName(QStringLiteral("FOR_DREP")).setAsString(program);
    QryGnDrepo.fieldByName(QStringLiteral("RMT_DREP")).setValue(db::Variant(static_cast<std::int32_t>(number)));
    QryGnDrepo.fieldByName(QStringLiteral("NOM_DREP")).setAsString(name);
    QryGnDrepo.fieldByName(QStringLiteral("RUT_DREP")).setAsString(QString::fromLatin1(kOrigin));
    QryGnDrepo.fieldByName(QStringLiteral("REP_PLAN")).setValue(db::Variant(plan));
    QryGnDrepo.post();
  } catch (...) {
    // A refused report leaves nothing behind in the list: the next attempt starts from the stored rows.
    if (QryGnDrepo.state() == db::DataSetState::Insert) QryGnDrepo.cancel();
    // cancel only drops a row still being inserted; this also drops one already posted to the
    // pending changes. The exception then goes on to the caller.
    QryGnDrepo.cancelUpdates();
    throw;
  }
}

// An unknown number, a null plan and a plan of zero bytes all give an empty optional, so a
// returned array has at least one byte. The bytes are still compressed; templateFromStored decodes
// them.
std::optional<QByteArray> DynamicReportData::storedPlan(const QString& program, int number) {
  openReports(program);
  if (!QryGnDrepo.locate(QStringLiteral("RMT_DREP"), db::Variant(static_cast<std::int32_t>(number)))) return {};
  const db::Variant plan = QryGnDrepo.fieldByName(QStringLiteral("REP_PLAN")).value();
  if (plan.isEmptyOrNull()) return {};
  QByteArray bytes = plan.toBytes();
  if (bytes.isEmpty()) return {};
  return bytes;
}

// Calls through connection_, so setConnection must have been given a server before store runs.
QDateTime DynamicReportData::serverTime() {
  std::vector<db::Variant> args;
  return connection_->call(QStringLiteral("BuscarFechaServidor"), args).toDateTime();
}

void keepRefusedChanges(data::SClientDataSet& dataSet, QString* firstError) {
  // The handler keeps the pointer, so the string must live as long as the handler can be called.
  // Only the first non-empty message is kept, nullptr collects none, and every refused record is
  // answered with Skip.
  dataSet.OnReconcileError = [firstError](db::ClientDataSet&, const db::EReconcileError& e, db::UpdateKind,
                                          db::ReconcileAction& action) {
    if (firstError && firstError->isEmpty()) *firstError = e.message();
    action = db::ReconcileAction::Skip;
  };
}

// Sets the three fields without posting, so the dataset must already be in insert or edit state
// and the caller posts afterwards.
void stampAudit(db::DataSet& dataSet, const QString& user, const QDateTime& when, const QString& state) {
  dataSet.fieldByName(QStringLiteral("ACT_USUA")).setAsString(user);
  dataSet.fieldByName(QStringLiteral("ACT_HORA")).setValue(db::Variant(when));
  dataSet.fieldByName(QStringLiteral("ACT_ESTA")).setAsString(state);
}

}  // namespace zentio::dynreport
