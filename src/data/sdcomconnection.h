#pragma once

// DCOMCnction: the one connection of the module to the application server. It opens a session with the server
// object named by ServerGUID/ServerName on ComputerName, serves the remote client datasets as their provider and
// carries the late-bound method calls. The bridge identity (ServerGUIDNet, ServerNameNet, PublicKeyToken) is
// stored beside it and never changes how the connection is made.

#include "data/appserverdispatch.h"
#include "db/client_dataset.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace zentio::server {
class AppServerClient;
class AppServerError;
}  // namespace zentio::server

namespace zentio::data {

// Where the server listens when ComputerName is empty (the local machine), and the port a host name without
// one is given.
inline constexpr const char* kLocalServerHost = "127.0.0.1";
inline constexpr int kDefaultServerPort = 8211;

class SDCOMConnection : public db::Provider, public AppServerDispatch {
 public:
  explicit SDCOMConnection(QString name = QStringLiteral("DCOMCnction"));
  ~SDCOMConnection() override;
  SDCOMConnection(const SDCOMConnection&) = delete;
  SDCOMConnection& operator=(const SDCOMConnection&) = delete;

  const QString& name() const { return name_; }
  void setName(const QString& name) { name_ = name; }

  // host[:port]; empty: the local machine. Several servers of one database are listed with commas or semicolons
  // between them: the connection starts at the first that answers and, when its server is gone, carries its
  // session on to the next.
  const QString& computerName() const { return computerName_; }
  void setComputerName(const QString& name);
  // Every server ComputerName names, as host:port, in order.
  QStringList endpoints() const;
  // The server the connection talks to now (host:port); empty while disconnected.
  QString currentEndpoint() const;

  // When the session cannot be carried to another server (that server does not know it), the connection opens a
  // new session there and calls this to log it in; the call that found the session gone is then made again.
  // Unset, that call raises.
  std::function<void(SDCOMConnection&)> OnSessionLost;
  const QString& serverGUID() const { return serverGUID_; }
  void setServerGUID(const QString& guid) { serverGUID_ = guid; }
  const QString& serverName() const { return serverName_; }
  void setServerName(const QString& name) { serverName_ = name; }

  // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals; empty while the identifier is all zero.
  QString serverGUIDNet() const;
  // Disconnects unless loading; empty text clears the identifier; otherwise parses it (a malformed text raises
  // EConvertError) and takes the ProgID the class table knows for it.
  void setServerGUIDNet(const QString& guid);
  const QString& serverNameNet() const { return serverNameNet_; }
  // Nothing when unchanged; unless loading, disconnects and takes the class id the table knows for the name
  // (all zero when it knows none).
  void setServerNameNet(const QString& name);
  const QString& publicKeyToken() const { return publicKeyToken_; }
  void setPublicKeyToken(const QString& token) { publicKeyToken_ = token; }

  // While the component is being loaded from its form the bridge properties are stored without side effects.
  bool loading() const { return loading_; }
  void setLoading(bool loading) { loading_ = loading; }

  bool connected() const;
  // Connects or disconnects; any failure raises one general exception with the connection's diagnostic.
  void setConnected(bool connected);
  void open() { setConnected(true); }
  void close() { setConnected(false); }

  // The server's late-bound interface, connecting first when needed.
  AppServerDispatch& appServer();
  // Calls a late-bound method: args are replaced by the values the server left in them.
  db::Variant call(const QString& method, std::vector<db::Variant>& args) override;

  // The remote client datasets' provider calls (connecting first when needed). Server refusals raise
  // db::EDatabaseError with the server's message. An apply whose answer was lost (connection dropped, server
  // ended) asks the server for its outcome: applied answers as a success, not applied (or not known) raises, so
  // the dataset keeps its changes pending.
  db::DataPacket open(const QString& providerName, const QString& commandText, const db::Params& params) override;
  // Counts on a channel of its own to the server in use, with this session: the count may run on another thread
  // while the screen goes on using this connection.
  db::RowCounter rowCounter(const QString& providerName, const db::Params& params) override;
  db::ApplyResult applyUpdates(const QString& providerName, const QString& commandText, const db::Params& params,
                               const db::Delta& delta) override;

  // How long an apply whose answer was lost waits for the server to answer again before giving up.
  void setOutcomeWaitSeconds(int seconds) { outcomeWaitSeconds_ = seconds; }

  // The module's table of server classes, standing in for the system's class registry.
  static std::optional<QString> progIdOfClass(const QUuid& classId);
  static QUuid classIdOfProgId(const QString& progId);

 private:
  void doConnect();
  void doDisconnect();
  void ensureConnected();
  std::unique_ptr<server::AppServerClient> clientFor(const QString& endpoint) const;
  // Moves the session to the next server that accepts a connection; false when no other one does.
  bool moveToNextServer();
  // A new session on the current server, logged in by OnSessionLost; false when nothing logs it in.
  bool renewSession();
  // Runs the call on the current server; when that server is gone, on the next one with the same session
  // (`repeatable`: the call may be made again although it may have reached the server that went away).
  template <typename Call>
  auto withFailover(bool repeatable, Call&& call);
  [[noreturn]] void raiseConnectionError(const QString& cause) const;
  db::ApplyResult outcomeOf(const QString& requestId, const server::AppServerError& failure);

  QString name_;
  QString computerName_;
  QString serverGUID_;
  QString serverName_;
  QUuid serverGUIDNet_;
  QString serverNameNet_;
  QString publicKeyToken_;
  bool loading_ = false;
  int outcomeWaitSeconds_ = 30;
  std::unique_ptr<server::AppServerClient> client_;
  int current_ = 0;       // index in endpoints()
  bool carried_ = false;  // the session was issued by another server than the current one
  bool renewing_ = false;
};

// StringToGUID: exactly "{8-4-4-4-12}" hexadecimal; anything else raises "'TEXT' is not a valid GUID value".
QUuid stringToGuid(const QString& text);
QString guidToString(const QUuid& guid);

}  // namespace zentio::data
