#pragma once

#include "auth/call_context.h"
#include "auth/client_limits.h"
#include "auth/session_cache.h"
#include "methods/method_registry.h"
#include "ops/call_metrics.h"

#include "appserver.grpc.pb.h"

#include <grpcpp/support/byte_buffer.h>

#include <functional>

namespace zentio::server::rpc {

// The server object of one database: every call loads its session from ZN_SESION by the token in the call's
// metadata, runs on a pooled connection, and answers errors as statuses so the server keeps serving.
class AppServerService final : public appserver::AppServer::Service {
 public:
  // Every call is counted in `metrics`.
  AppServerService(Database& database, const MethodRegistry& methods, const ServerSettings& settings,
                   ops::CallMetrics& metrics);

  grpc::Status Connect(grpc::ServerContext* context, const appserver::ConnectRequest* request,
                       appserver::ConnectReply* reply) override;
  grpc::Status Invoke(grpc::ServerContext* context, const appserver::InvokeRequest* request,
                      appserver::InvokeReply* reply) override;
  grpc::Status ApplyUpdates(grpc::ServerContext* context, const appserver::ApplyRequest* request,
                            appserver::ApplyReply* reply) override;
  grpc::Status Disconnect(grpc::ServerContext* context, const appserver::DisconnectRequest* request,
                          appserver::DisconnectReply* reply) override;
  grpc::Status ApplyOutcome(grpc::ServerContext* context, const appserver::ApplyOutcomeRequest* request,
                            appserver::ApplyOutcomeReply* reply) override;
  // The server's version, engine, schema, uptime, sessions and call counters: for users of type D and A only.
  grpc::Status Status(grpc::ServerContext* context, const appserver::StatusRequest* request,
                      appserver::StatusReply* reply) override;
  // The rows OpenProvider would answer for the same request, under the same rules and a shorter time limit.
  grpc::Status CountProvider(grpc::ServerContext* context, const appserver::OpenRequest* request,
                             appserver::CountReply* reply) override;

 private:
  // OpenProvider: the reply is written as wire bytes straight from the engine (see OpenReplyEncoder), so the
  // method is served by a handler that answers a byte buffer instead of an OpenReply message.
  using OpenStreamer = grpc::ServerUnaryStreamer<appserver::OpenRequest, grpc::ByteBuffer>;
  grpc::Status openProvider(grpc::ServerContext* context, OpenStreamer* streamer);

  grpc::Status connect(const appserver::ConnectRequest* request, appserver::ConnectReply* reply);

  using Body = std::function<grpc::Status(CallContext&)>;
  // Loads the session, checks login when asked, runs the body and turns exceptions into statuses. The subject
  // (method or provider name) goes to the log line; the call is counted by its event (and Invoke's by method).
  // readOnly: the body only reads through a client statement (an open), so it may run first on the session kept
  // here and count only once its statement proved that session current.
  grpc::Status withSession(grpc::ServerContext* context, const char* event, const QString& subject, bool requireLogin,
                           const Body& body, bool readOnly = false);
  grpc::Status sessionCall(grpc::ServerContext* context, const char* event, const QString& subject, bool requireLogin,
                           const Body& body, bool readOnly);
  static grpc::Status runBody(CallContext& call, const Body& body);
  // The session kept for a key while it is well within its limits; empty when not kept or not usable as kept.
  std::optional<SessionCache::Entry> keptSession(const QString& key) const;
  // The session of a token as the database has it now: the kept one when the generation proves it current, else
  // read (and kept). Empty for an unknown or ended session.
  std::optional<SessionCache::Entry> checkedSession(Connection& connection, const QString& token, const QString& key);

  Database& database_;
  const MethodRegistry& methods_;
  const ServerSettings& settings_;
  ops::CallMetrics& metrics_;
  SessionCalls calls_;  // a session's calls running at once are few, so no session can take the pool
  SessionCache sessions_;
  std::unique_ptr<ChangeWatch> changes_;  // the database's announcements, into sessions_
};

QString sessionTokenOf(const grpc::ServerContext& context);

}  // namespace zentio::server::rpc
