#include "data/sdcomconnection.h"

#include "db/db_errors.h"
#include "util/messages.h"
#include "util/strings.h"
#include "wire/app_server_client.h"
#include "wire/server_identity.h"

#include <QSysInfo>
#include <QUuid>

#include <array>
#include <utility>

namespace zentio::data {

namespace {

struct ServerClass {
  const char* classId;
  const char* progId;
};

// The server objects this module knows: the suite's server and the local bridge.
constexpr std::array<ServerClass, 2> kServerClasses{{
    {server::kServerClassId, server::kServerProgId},
    {server::kBridgeClassId, server::kBridgeProgId},
}};

bool isHexDigit(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// The wire's record form: the original values of modified and deleted records, the changed fields of modified
// records and every assigned field of inserted ones.
std::vector<server::DeltaRecord> toWire(const db::Delta& delta) {
  std::vector<server::DeltaRecord> records;
  records.reserve(delta.records.size());
  for (const db::DeltaRecord& r : delta.records) {
    server::DeltaRecord out;
    out.kind = r.kind == db::UpdateKind::Insert   ? server::UpdateKind::Insert
               : r.kind == db::UpdateKind::Delete ? server::UpdateKind::Delete
                                                  : server::UpdateKind::Modify;
    for (std::size_t c = 0; c < delta.fields.size(); ++c) {
      const QString& name = delta.fields[c].name;
      if (r.kind != db::UpdateKind::Insert && c < r.original.size()) out.original.push_back({name, r.original[c]});
      if (c >= r.current.size()) continue;
      const bool send = r.kind == db::UpdateKind::Insert   ? !r.current[c].isEmpty()
                        : r.kind == db::UpdateKind::Modify ? c < r.changed.size() && r.changed[c]
                                                           : false;
      if (send) out.changed.push_back({name, r.current[c]});
    }
    records.push_back(std::move(out));
  }
  return records;
}

std::vector<server::Param> toWire(const db::Params& params) {
  std::vector<server::Param> out;
  out.reserve(static_cast<std::size_t>(params.count()));
  for (const db::Param& p : params) out.push_back({p.name(), p.value(), p.dataType()});
  return out;
}

void takeRefreshed(std::vector<server::RefreshedRow>& rows, std::vector<db::RefreshedRecord>& refreshed) {
  for (server::RefreshedRow& row : rows) {
    db::RefreshedRecord record{row.index, {}};
    for (server::FieldValue& value : row.values) record.values.emplace_back(value.name, std::move(value.value));
    refreshed.push_back(std::move(record));
  }
}

}  // namespace

QUuid stringToGuid(const QString& text) {
  bool valid = text.size() == 38 && text.front() == QLatin1Char('{') && text.back() == QLatin1Char('}');
  for (int i = 1; valid && i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    valid = dash ? text.at(i) == QLatin1Char('-') : isHexDigit(text.at(i));
  }
  if (!valid) throw EConvertError(messages::invalidGuid(text));
  return QUuid::fromString(text);
}

QString guidToString(const QUuid& guid) {
  return guid.toString(QUuid::WithBraces).toUpper();
}

SDCOMConnection::SDCOMConnection(QString name) : name_(std::move(name)) {}

SDCOMConnection::~SDCOMConnection() {
  try {
    doDisconnect();
  } catch (...) {
    // Leaving: the server ends the session on its own.
  }
}

std::optional<QString> SDCOMConnection::progIdOfClass(const QUuid& classId) {
  for (const ServerClass& c : kServerClasses)
    if (QUuid::fromString(QLatin1String(c.classId)) == classId) return QString::fromLatin1(c.progId);
  return std::nullopt;
}

QUuid SDCOMConnection::classIdOfProgId(const QString& progId) {
  for (const ServerClass& c : kServerClasses)
    if (progId.trimmed().compare(QLatin1String(c.progId), Qt::CaseInsensitive) == 0)
      return QUuid::fromString(QLatin1String(c.classId));
  return QUuid();
}

QString SDCOMConnection::serverGUIDNet() const {
  return serverGUIDNet_.isNull() ? QString() : guidToString(serverGUIDNet_);
}

void SDCOMConnection::setServerGUIDNet(const QString& guid) {
  if (!loading_) setConnected(false);
  if (guid.isEmpty()) {
    serverGUIDNet_ = QUuid();
    return;
  }
  serverGUIDNet_ = stringToGuid(guid);
  if (const std::optional<QString> progId = progIdOfClass(serverGUIDNet_)) serverNameNet_ = *progId;
}

void SDCOMConnection::setServerNameNet(const QString& name) {
  if (name == serverNameNet_) return;
  if (!loading_) {
    setConnected(false);
    serverGUIDNet_ = classIdOfProgId(name);
  }
  serverNameNet_ = name;
}

bool SDCOMConnection::connected() const {
  return client_ && client_->connected();
}

void SDCOMConnection::setConnected(bool connected) {
  if (connected == this->connected()) return;
  try {
    connected ? doConnect() : doDisconnect();
  } catch (const server::AppServerError& e) {
    raiseConnectionError(e.message());
  } catch (const Exception& e) {
    raiseConnectionError(e.message());
  } catch (const std::exception& e) {
    raiseConnectionError(QString::fromUtf8(e.what()));
  }
}

QString SDCOMConnection::endpoint() const {
  QString computer = util::trim(computerName_);
  if (computer.isEmpty()) return QStringLiteral("%1:%2").arg(QLatin1String(kLocalServerHost)).arg(kDefaultServerPort);
  // "host:port" and "[v6]:port" name their port; a bare host or v6 address takes the default one.
  const QString port = QString::number(kDefaultServerPort);
  if (computer.startsWith(QLatin1Char('[')))
    return computer.contains(QLatin1String("]:")) ? computer : computer + QLatin1Char(':') + port;
  const qsizetype colons = computer.count(QLatin1Char(':'));
  if (colons == 1) return computer;
  if (colons > 1) return QLatin1Char('[') + computer + QLatin1String("]:") + port;
  return computer + QLatin1Char(':') + port;
}

void SDCOMConnection::doConnect() {
  server::ClientOptions options;
  options.target = endpoint();
  // The server accepts plain connections on loopback only; anything farther goes over TLS.
  options.tls = !server::resolvesToLoopback(server::hostOfTarget(options.target));
  auto client = std::make_unique<server::AppServerClient>(options);
  client->connect(serverGUID_, serverName_, QSysInfo::machineHostName());
  client_ = std::move(client);
}

void SDCOMConnection::doDisconnect() {
  if (!client_) return;
  std::unique_ptr<server::AppServerClient> client = std::move(client_);
  client->disconnect();
}

void SDCOMConnection::raiseConnectionError(const QString& cause) const {
  const QChar cr(13);
  const QString computer = util::trim(computerName_).isEmpty() ? QStringLiteral("ComputerName: LocalMachine")
                                                               : QStringLiteral("ComputerName: ") + computerName_;
  throw Exception(QStringLiteral("SDCOM ") + name_ + QStringLiteral(". Non successful connection Server!") + cr + cr +
                  computer + cr + QStringLiteral("Server Name: ") + serverName_ + cr + cr +
                  QStringLiteral("Error message:") + cr + cause);
}

void SDCOMConnection::ensureConnected() {
  if (!connected()) setConnected(true);
}

AppServerDispatch& SDCOMConnection::appServer() {
  ensureConnected();
  return *this;
}

db::Variant SDCOMConnection::call(const QString& method, std::vector<db::Variant>& args) {
  ensureConnected();
  try {
    return client_->invoke(method, args);
  } catch (const server::AppServerError& e) {
    throw EAppServerError(e.message());
  }
}

db::DataPacket SDCOMConnection::open(const QString& providerName, const QString& commandText,
                                     const db::Params& params) {
  ensureConnected();
  server::QueryResult result;
  try {
    result = client_->open(providerName, commandText, toWire(params));
  } catch (const server::AppServerError& e) {
    throw db::EDatabaseError(e.message());
  }
  db::DataPacket packet;
  packet.fields.reserve(result.columns.size());
  for (const server::ColumnInfo& c : result.columns)
    packet.fields.push_back(db::FieldDef{c.name, c.type, c.size, c.required, c.inKey, false});
  packet.rows = std::move(result.rows);
  return packet;
}

db::ApplyResult SDCOMConnection::applyUpdates(const QString& providerName, const QString& commandText,
                                              const db::Params& /*params*/, const db::Delta& delta) {
  ensureConnected();
  // Each apply is named, so that an answer lost on the way can be asked for instead of guessed.
  const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  db::ApplyResult result;
  try {
    std::vector<server::RefreshedRow> rows;
    const std::vector<server::RecordError> errors =
        client_->apply(providerName, commandText, toWire(delta), -1, &rows, requestId);
    for (const server::RecordError& e : errors) result.errors.push_back(db::ApplyError{e.index, e.message});
    takeRefreshed(rows, result.refreshed);
  } catch (const server::AppServerError& e) {
    if (!e.answerMayBeLost()) throw db::EDatabaseError(e.message());
    return outcomeOf(requestId, e);
  }
  return result;
}

db::ApplyResult SDCOMConnection::outcomeOf(const QString& requestId, const server::AppServerError& failure) {
  // The session lives in the server's database, so the same session asks once the server answers again (the
  // channel connects anew by itself). The answer is final: an apply that had not committed by then never will.
  std::vector<server::RefreshedRow> rows;
  bool applied = false;
  try {
    applied = client_->applyOutcome(requestId, &rows, outcomeWaitSeconds_);
  } catch (const server::AppServerError& e) {
    throw db::EDatabaseError(
        QStringLiteral("Se perdió la comunicación con el servidor de aplicaciones y no fue posible confirmar si los "
                       "cambios se guardaron: %1")
            .arg(e.message()));
  }
  if (!applied) {
    if (!failure.connectionLost()) throw db::EDatabaseError(failure.message());
    throw db::EDatabaseError(
        QStringLiteral("Se perdió la comunicación con el servidor de aplicaciones; los cambios no se guardaron: %1")
            .arg(failure.message()));
  }
  db::ApplyResult result;
  takeRefreshed(rows, result.refreshed);
  return result;
}

}  // namespace zentio::data
