#pragma once

#include "engines/database.h"
#include "wire/app_server_client.h"

#include "appserver.grpc.pb.h"

#include <map>
#include <mutex>

namespace zentio::server::rpc {

// The local bridge object: the module connects to it, names the real server with Set_Appserver (connection
// kind, host[:port], or a comma or semicolon list of servers over one database), and every later call is handed on
// to that server in a session of its own. When the server in use goes away the session moves to the next one of
// the list, as the module's own connection does: calls that change only the session (and opens) are made again
// there, others only when they never left; the module asks after an apply by its request id.
class BridgeService final : public appserver::AppServer::Service {
 public:
  // caFile: roots for TLS to servers that are not on loopback (empty: the system's roots).
  explicit BridgeService(Database& database, QString caFile = {});

  grpc::Status Connect(grpc::ServerContext* context, const appserver::ConnectRequest* request,
                       appserver::ConnectReply* reply) override;
  grpc::Status Invoke(grpc::ServerContext* context, const appserver::InvokeRequest* request,
                      appserver::InvokeReply* reply) override;
  grpc::Status OpenProvider(grpc::ServerContext* context, const appserver::OpenRequest* request,
                            appserver::OpenReply* reply) override;
  grpc::Status ApplyUpdates(grpc::ServerContext* context, const appserver::ApplyRequest* request,
                            appserver::ApplyReply* reply) override;
  grpc::Status Disconnect(grpc::ServerContext* context, const appserver::DisconnectRequest* request,
                          appserver::DisconnectReply* reply) override;
  grpc::Status ApplyOutcome(grpc::ServerContext* context, const appserver::ApplyOutcomeRequest* request,
                            appserver::ApplyOutcomeReply* reply) override;

 private:
  struct Remote {
    std::mutex mutex;  // one call at a time per session, as the module makes them
    QStringList endpoints;
    int current = 0;
    QString caFile;
    std::unique_ptr<AppServerClient> client;

    std::unique_ptr<AppServerClient> clientFor(int index) const;
    // The first server of the list that answers the connect.
    void connect(const QString& computer);
    // The session to the next server that accepts a connection; false when none does.
    bool moveToNext();
    // The call on the server in use, on the next when that one is gone and the call may be made again there.
    template <typename Call>
    auto withFailover(bool repeatable, Call&& call);
  };
  grpc::Status remoteOf(grpc::ServerContext* context, std::shared_ptr<Remote>* remote);

  Database& database_;
  QString caFile_;
  std::mutex mutex_;
  std::map<QString, std::shared_ptr<Remote>> remotes_;  // by session key
};

}  // namespace zentio::server::rpc
