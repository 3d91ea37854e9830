#include "data/sdcomconnection.h"

#include "db/db_errors.h"
#include "util/messages.h"
#include "util/strings.h"
#include "wire/app_server_client.h"
#include "wire/server_identity.h"
#include "wire/server_list.h"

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

void SDCOMConnection::setComputerName(const QString& name) {
  computerName_ = name;
  current_ = 0;
}

QStringList SDCOMConnection::endpoints() const {
  QStringList all = server::serverEndpoints(computerName_, kDefaultServerPort);
  if (all.isEmpty()) all << QStringLiteral("%1:%2").arg(QLatin1String(kLocalServerHost)).arg(kDefaultServerPort);
  return all;
}

QString SDCOMConnection::currentEndpoint() const {
  if (!connected()) return {};
  const QStringList all = endpoints();
  return all.at(current_ % all.size());
}

std::unique_ptr<server::AppServerClient> SDCOMConnection::clientFor(const QString& endpoint) const {
  server::ClientOptions options;
  options.target = endpoint;
  // The server accepts plain connections on loopback only; anything farther goes over TLS.
  options.tls = !server::resolvesToLoopback(server::hostOfTarget(options.target));
  return std::make_unique<server::AppServerClient>(options);
}

void SDCOMConnection::doConnect() {
  // The first server that answers, from the one in use last: servers that are gone are passed over, any other
  // refusal is the answer.
  const QStringList all = endpoints();
  const auto count = static_cast<int>(all.size());
  for (int step = 0;; ++step) {
    const int index = (current_ + step) % count;
    auto client = clientFor(all.at(index));
    try {
      client->connect(serverGUID_, serverName_, QSysInfo::machineHostName());
    } catch (const server::AppServerError& e) {
      if (!e.serverGone() || step + 1 >= count) throw;
      continue;
    }
    client_ = std::move(client);
    current_ = index;
    carried_ = false;
    return;
  }
}

bool SDCOMConnection::moveToNextServer() {
  const QStringList all = endpoints();
  const auto count = static_cast<int>(all.size());
  const QString token = client_ ? client_->token() : QString();
  for (int step = 1; step < count; ++step) {
    const int index = (current_ + step) % count;
    auto client = clientFor(all.at(index));
    if (!client->reachable(server::kServerProbeMs)) continue;
    // Sessions live in the database the servers share: the next server continues this one.
    client->setToken(token);
    client_ = std::move(client);
    current_ = index;
    carried_ = true;
    return true;
  }
  return false;
}

bool SDCOMConnection::renewSession() {
  if (!OnSessionLost || renewing_) return false;
  renewing_ = true;
  try {
    client_.reset();
    doConnect();
    OnSessionLost(*this);
  } catch (...) {
    renewing_ = false;
    throw;
  }
  renewing_ = false;
  return true;
}

template <typename Call>
auto SDCOMConnection::withFailover(bool repeatable, Call&& call) {
  const auto servers = static_cast<int>(endpoints().size());
  bool renewed = false;
  for (int attempt = 0;; ++attempt) {
    try {
      return call(*client_);
    } catch (const server::AppServerError& e) {
      // Only a session carried to another server is renewed: one its own server no longer knows has ended.
      if (e.sessionUnknown() && carried_ && !renewed && renewSession()) {
        renewed = true;
        continue;
      }
      const bool mayRepeat = repeatable || e.neverSent();
      if (!e.serverGone() || !mayRepeat || attempt + 1 >= servers || !moveToNextServer()) {
        // A call that may have been done stays unanswered here, but the next one goes to a server that is there.
        if (e.serverGone() && !mayRepeat && servers > 1) moveToNextServer();
        throw;
      }
    }
  }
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
    return withFailover(server::repeatableMethod(method),
                        [&](server::AppServerClient& client) { return client.invoke(method, args); });
  } catch (const server::AppServerError& e) {
    throw EAppServerError(e.message());
  }
}

db::DataPacket SDCOMConnection::open(const QString& providerName, const QString& commandText,
                                     const db::Params& params) {
  ensureConnected();
  server::QueryResult result;
  try {
    const std::vector<server::Param> wireParams = toWire(params);
    result = withFailover(
        true, [&](server::AppServerClient& client) { return client.open(providerName, commandText, wireParams); });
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
    const std::vector<server::DeltaRecord> records = toWire(delta);
    // Repeated only when it never left: a retry carries the same id, so the server never applies it twice.
    const std::vector<server::RecordError> errors = withFailover(false, [&](server::AppServerClient& client) {
      return client.apply(providerName, commandText, records, -1, &rows, requestId);
    });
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
    // withFailover has already moved to another server when this one is gone and others are listed; a lone
    // server is waited for.
    applied = withFailover(true, [&](server::AppServerClient& client) {
      return client.applyOutcome(requestId, &rows, outcomeWaitSeconds_);
    });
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

db::RowCounter SDCOMConnection::rowCounter(const QString& providerName, const db::Params& params) {
  ensureConnected();
  // The count's own channel: gRPC channels may be used from any thread, this connection's state may not.
  std::shared_ptr<server::AppServerClient> client = clientFor(currentEndpoint());
  client->setToken(client_ ? client_->token() : QString());
  return [client, providerName, wireParams = toWire(params)](const QString& statement) {
    // Longer than the server's own limit, so that a slow count is the server's answer and not a lost call.
    constexpr int kCountWaitMs = 15000;
    db::RowCount answer;
    try {
      answer.rows = client->count(providerName, statement, wireParams, kCountWaitMs);
      answer.outcome = db::RowCount::Outcome::Counted;
    } catch (const server::AppServerError& e) {
      answer.outcome = e.timedOut() ? db::RowCount::Outcome::TooSlow : db::RowCount::Outcome::Failed;
      answer.message = e.message();
    }
    return answer;
  };
}

}  // namespace zentio::data
