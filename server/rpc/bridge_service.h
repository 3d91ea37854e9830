#pragma once

#include "engines/database.h"
#include "wire/app_server_client.h"

#include "appserver.grpc.pb.h"

#include <map>
#include <mutex>

namespace zentio::server::rpc {

// The local bridge object: the module connects to it, names the real server with Set_Appserver (connection
// kind, host[:port]), and every later call is handed on to that server in a session of its own.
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
    std::unique_ptr<AppServerClient> client;
  };
  grpc::Status remoteOf(grpc::ServerContext* context, std::shared_ptr<Remote>* remote);

  Database& database_;
  QString caFile_;
  std::mutex mutex_;
  std::map<QString, std::shared_ptr<Remote>> remotes_;  // by session key
};

}  // namespace zentio::server::rpc
