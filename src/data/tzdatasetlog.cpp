#include "data/tzdatasetlog.h"

#include "data/appserverdispatch.h"
#include "data/sclientdataset.h"
#include "util/exceptions.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace zentio::data {

namespace {

const QString kLogStatement = QStringLiteral("SELECT * FROM GN_LOGBO WHERE 1 = 0");
const QString kLogProvider = QStringLiteral("DtsPTemporal");
const QString kLogDataSetName = QStringLiteral("QryGnLogbo");
const QString kCrLf = QStringLiteral("\r\n");
// GN_LOGBO is filled by position: type, user, time, table, detail, addresses, computer, employee.
constexpr int kLogColumns = 8;

QString notModifiable() {
  return QStringLiteral("La consulta para las pistas de Auditoría debe ser modificable y de una sola tabla");
}

QString noMainTable() {
  return QStringLiteral("La consulta no tiene asignada la tabla principal");
}

// The class name the user is told about when the log cannot write for a dataset: the unqualified C++ name.
QString classNameOf(const db::DataSet& dataSet) {
  int status = 0;
  const std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(dataSet).name(), nullptr, nullptr, &status), std::free);
  const QString full = QString::fromLatin1(status == 0 && demangled ? demangled.get() : typeid(dataSet).name());
  return full.mid(full.lastIndexOf(QLatin1String("::")) + (full.contains(QLatin1String("::")) ? 2 : 0));
}

// The first table of a plain client dataset's statement: the name that follows its first FROM.
QString firstFromTable(const QString& commandText) {
  static const QRegularExpression from(QStringLiteral("\\bFROM\\s+([A-Z0-9_$#.]+)"));
  const QRegularExpressionMatch match = from.match(commandText.toUpper());
  return match.hasMatch() ? match.captured(1) : QString();
}

bool isEmployeeField(const db::Field& field) {
  return field.fieldName().toUpper() == QLatin1String("COD_EMPL");
}

}  // namespace

// What the installed handlers need: the handlers they chain and the log they report to. The handlers share it,
// so a log that is destroyed or moved to another dataset leaves them passing events on, even when other
// components have chained them since.
struct TZDatasetLog::Hooks {
  TZDatasetLog* log = nullptr;
  db::DataSet::Event beforeEdit;
  db::DataSet::Event beforePost;
  db::DataSet::Event beforeDelete;
};

TZDatasetLog::TZDatasetLog(QObject* owner) : QObject(owner) {
  closeTimer_.setSingleShot(true);
  connect(&closeTimer_, &QTimer::timeout, this, [this] {
    if (logDataSet_) logDataSet_->close();
  });
}

TZDatasetLog::~TZDatasetLog() {
  unhook();
}

void TZDatasetLog::unhook() {
  if (hooks_) hooks_->log = nullptr;
  hooks_.reset();
}

void TZDatasetLog::SetDataSet(db::DataSet* dataSet) {
  if (dataSet == dataSet_) return;
  unhook();
  closeTimer_.stop();
  logDataSet_.reset();
  mainTable_.clear();
  primaryKey_.reset();
  beforeEdit_.clear();
  dataSet_ = dataSet;
  if (!dataSet) return;

  if (dynamic_cast<SClientDataSet*>(dataSet)) {
    auto remote = std::make_unique<SClientDataSet>(kLogDataSetName);
    remote->setAutoApply(true);
    // A refused row must stop the user's change with the server's message, not open the reconcile dialog.
    remote->OnReconcileError = nullptr;
    logDataSet_ = std::move(remote);
  } else if (dynamic_cast<db::ClientDataSet*>(dataSet)) {
    logDataSet_ = std::make_unique<db::ClientDataSet>(kLogDataSetName);
  }
  if (logDataSet_) logDataSet_->setCommandText(kLogStatement);

  hooks_ = std::make_shared<Hooks>();
  hooks_->log = this;
  hooks_->beforeEdit = dataSet->BeforeEdit;
  hooks_->beforePost = dataSet->BeforePost;
  hooks_->beforeDelete = dataSet->BeforeDelete;
  // The handlers found first, then the log: a change the earlier handlers refuse is never logged.
  dataSet->BeforeEdit = [h = hooks_](db::DataSet& d) {
    if (h->beforeEdit) h->beforeEdit(d);
    if (h->log) h->log->beforeEdit(d);
  };
  dataSet->BeforePost = [h = hooks_](db::DataSet& d) {
    if (h->beforePost) h->beforePost(d);
    if (h->log) h->log->beforePost(d);
  };
  dataSet->BeforeDelete = [h = hooks_](db::DataSet& d) {
    if (h->beforeDelete) h->beforeDelete(d);
    if (h->log) h->log->beforeDelete(d);
  };
}

void TZDatasetLog::SetCloseTime(int milliseconds) {
  closeTime_ = milliseconds;
  if (closeTime_ <= 0) closeTimer_.stop();
}

bool TZDatasetLog::NamesMainTable(const db::DataSet* dataSet) {
  const auto* remote = dynamic_cast<const SClientDataSet*>(dataSet);
  return remote && !remote->sMainTable().trimmed().isEmpty();
}

// ---- the hooks ----

void TZDatasetLog::beforeEdit(db::DataSet& dataSet) {
  if (!Enabled) return;
  beforeEdit_.clear();
  for (int i = 0; i < dataSet.fieldCount(); ++i) beforeEdit_ << dataSet.field(i).displayText();
}

void TZDatasetLog::beforeDelete(db::DataSet& dataSet) {
  if (!Enabled) return;
  prepare();
  QString detail;
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    const db::Field& field = dataSet.field(i);
    if (!field.isCalculatedOrLookup())
      detail += field.displayLabel() + QStringLiteral(" = ") + field.displayText() + kCrLf;
    takeEmployee(field);
  }
  writeRow(QStringLiteral("D"), detail);
}

void TZDatasetLog::beforePost(db::DataSet& dataSet) {
  // New records are not logged: only changes to records that existed.
  if (!Enabled || dataSet.state() != db::DataSetState::Edit) return;
  prepare();
  const QString& key = primaryKey();
  QString detail;
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    const db::Field& field = dataSet.field(i);
    if (field.isCalculatedOrLookup()) continue;
    const QString upperName = field.fieldName().toUpper();
    const QString before = i < beforeEdit_.size() ? beforeEdit_.at(i) : QString();
    const QString now = field.displayText();
    if (before != now || key.contains(upperName) || field.providerFlags().inKey || listedOnEdit(upperName)) {
      detail +=
          field.displayLabel() + QStringLiteral(": Anterior = ") + before + QStringLiteral(", Actual = ") + now + kCrLf;
    }
    takeEmployee(field);
  }
  writeRow(QStringLiteral("E"), detail);
}

// ---- writing a row ----

void TZDatasetLog::prepare() {
  auto* watched = dynamic_cast<db::ClientDataSet*>(dataSet_);
  if (!watched || !logDataSet_)
    throw Exception(QStringLiteral("El componente ") + classNameOf(*dataSet_) +
                    QStringLiteral(" no tiene programación"));
  logDataSet_->setProviderName(kLogProvider);
  logDataSet_->setRemoteServer(watched->remoteServer());

  if (mainTable_.isEmpty()) mainTable_ = determineMainTable();
  if (Usuario.isEmpty())
    throw Exception(QStringLiteral("No se ha asignado el campo usuario para las pistas de Auditoria"));

  computerName_ = qEnvironmentVariable("COMPUTERNAME");
  // Windows names the computer in the environment; elsewhere the host name stands for it.
  if (computerName_.isEmpty()) computerName_ = QSysInfo::machineHostName();
  QStringList lines;
  for (const QHostAddress& address : QHostInfo::fromName(QHostInfo::localHostName()).addresses())
    lines << address.toString().trimmed();
  addresses_ = lines.join(kCrLf);
  employee_ = 0;
}

QString TZDatasetLog::determineMainTable() const {
  if (const auto* remote = dynamic_cast<const SClientDataSet*>(dataSet_)) {
    if (remote->readOnly()) throw Exception(notModifiable());
    QString table = remote->sMainTable().trimmed();
    if (table.isEmpty()) throw Exception(noMainTable());
    return table;
  }
  const auto* plain = dynamic_cast<const db::ClientDataSet*>(dataSet_);
  if (plain->readOnly()) throw Exception(notModifiable());
  QString table = firstFromTable(plain->commandText());
  if (table.isEmpty()) throw Exception(noMainTable());
  return table;
}

const QString& TZDatasetLog::primaryKey() {
  if (!primaryKey_) {
    const auto* client = dynamic_cast<const db::ClientDataSet*>(dataSet_);
    primaryKey_ = client ? client->primaryKeyFields() : QString();
  }
  return *primaryKey_;
}

bool TZDatasetLog::listedOnEdit(const QString& upperName) const {
  return FieldsToReportOnEdit.toUpper().contains(upperName);
}

void TZDatasetLog::takeEmployee(const db::Field& field) {
  if (isEmployeeField(field)) employee_ = field.isNull() ? 0.0 : field.asFloat();
}

QDateTime TZDatasetLog::eventTime() const {
  // The server's clock, so that rows written from different computers can be ordered.
  if (auto* server = dynamic_cast<AppServerDispatch*>(logDataSet_->remoteServer())) {
    std::vector<db::Variant> none;
    return server->call(QStringLiteral("BuscarFechaServidor"), none).toDateTime();
  }
  return QDateTime::currentDateTime();
}

void TZDatasetLog::writeRow(const QString& type, const QString& detail) {
  db::ClientDataSet& log = *logDataSet_;
  closeTimer_.stop();
  const QDateTime when = eventTime();
  log.close();
  log.open();
  if (log.fieldCount() < kLogColumns)
    throw Exception(log.name() +
                    QStringLiteral(": GN_LOGBO has %1 columns, %2 expected").arg(log.fieldCount()).arg(kLogColumns));
  log.append();
  log.field(0).setValue(db::Variant(type));
  log.field(1).setValue(db::Variant(Usuario));
  log.field(2).setValue(db::Variant(when));
  log.field(3).setValue(db::Variant(mainTable_));
  log.field(4).setValue(db::Variant(detail));
  log.field(5).setValue(db::Variant(addresses_));
  log.field(6).setValue(db::Variant(computerName_));
  log.field(7).setValue(db::Variant(employee_));
  log.post();  // the remote log dataset applies here

  if (!dynamic_cast<SClientDataSet*>(&log)) {
    // An audit row that did not reach the table must not let the change through unrecorded.
    QString refused;
    log.OnReconcileError = [&refused](db::ClientDataSet&, const db::EReconcileError& e, db::UpdateKind,
                                      db::ReconcileAction&) {
      if (refused.isEmpty()) refused = e.message();
    };
    const int failed = log.applyUpdates(-1);
    log.OnReconcileError = nullptr;
    if (failed > 0) throw Exception(log.name() + QStringLiteral(": ") + refused);
  }
  if (closeTime_ > 0) closeTimer_.start(closeTime_);
}

}  // namespace zentio::data
