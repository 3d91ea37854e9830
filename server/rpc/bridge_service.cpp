/*
 * Answers the module's calls by handing them to a remote server, keeping one Remote per local
 * session. Connect makes a session in the local database, Set_Appserver, handled in Invoke,
 * connects a Remote and files it under the session's key, and the other calls look it up through
 * remoteOf and run inside withFailover. Two locks divide the work: mutex_ guards the map and is
 * held briefly, while a Remote's own mutex is held for a whole forwarded call, because failover
 * may replace the client in the middle of it.
 */
#include "rpc/bridge_service.h"

#include "auth/session_store.h"
#include "engines/log.h"
#include "rpc/app_server.h"
#include "rpc/service.h"
#include "wire/server_list.h"
#include "wire/value_codec.h"

namespace zentio::server::rpc {

namespace {

// The remote's error code is taken as a gRPC status code, so the module sees the same code and
// message as if it had called that server directly.
grpc::Status statusOf(const AppServerError& e) {
  return grpc::Status(static_cast<grpc::StatusCode>(e.code()), e.message().toStdString());
}

grpc::Status unauthenticated() {
  return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "Unknown or expired session");
}

}  // namespace

std::unique_ptr<AppServerClient> BridgeService::Remote::clientFor(int index) const {
  ClientOptions options;
  options.target = endpoints.at(index);
  // Only a server on this machine is reached in the clear.
  options.tls = !isLoopbackListen(options.target);
  options.caFile = caFile;
  return std::make_unique<AppServerClient>(options);
}

// The loop ends only by returning or throwing: with three endpoints, a third one that is gone
// rethrows its error. The list must not be empty, which Invoke checks first. client and current
// are set only after a connect that worked.
void BridgeService::Remote::connect(const QString& computer) {
  const auto count = static_cast<int>(endpoints.size());
  for (int index = 0;; ++index) {
    auto candidate = clientFor(index);
    try {
      candidate->connect(QString::fromLatin1(kServerClassId), QString::fromLatin1(kServerProgId), computer);
    } catch (const AppServerError& e) {
      // A server that is gone is passed over; any other refusal is the answer.
      if (!e.serverGone() || index + 1 >= count) throw;
      continue;
    }
    client = std::move(candidate);
    current = index;
    return;
  }
}

// Tries the others in ring order: with three servers and current 1, it probes 2 and then 0, never
// the one just lost. With a single server the loop does not run and the answer is false. The
// caller holds the Remote's mutex.
bool BridgeService::Remote::moveToNext() {
  const auto count = static_cast<int>(endpoints.size());
  for (int step = 1; step < count; ++step) {
    const int index = (current + step) % count;
    auto candidate = clientFor(index);
    if (!candidate->reachable(kServerProbeMs)) continue;
    // The servers share the database, where the session lives: the next one continues it.
    candidate->setToken(client->token());
    client = std::move(candidate);
    current = index;
    logEvent("bridge-failover", {{"target", endpoints.at(index)}});
    return true;
  }
  return false;
}

// Makes at most as many attempts as there are servers: with three, up to three calls and two moves
// between them. The callable gets the client anew each time and must not keep it, since a move
// destroys the old one.
template <typename Call>
auto BridgeService::Remote::withFailover(bool repeatable, Call&& call) {
  const auto servers = static_cast<int>(endpoints.size());
  for (int attempt = 0;; ++attempt) {
    try {
      return call(*client);
    } catch (const AppServerError& e) {
      // neverSent() covers a call that did not reach the server, which can be made again whatever
      // it does.
      const bool mayRepeat = repeatable || e.neverSent();
      // moveToNext() stands last because it changes the session's server; the cheaper tests must
      // first show that a repeat is wanted.
      if (!e.serverGone() || !mayRepeat || attempt + 1 >= servers || !moveToNext()) {
        // A call that may have run stays unanswered, but the next one goes to a server that is there.
        if (e.serverGone() && !mayRepeat && servers > 1) moveToNext();
        throw;
      }
    }
  }
}

BridgeService::BridgeService(Database& database, QString caFile) : database_(database), caFile_(std::move(caFile)) {}

// Makes only the local session. No server is chosen yet, so forwarded calls are refused with
// FAILED_PRECONDITION until Set_Appserver succeeds.
grpc::Status BridgeService::Connect(grpc::ServerContext*, const appserver::ConnectRequest* request,
                                    appserver::ConnectReply* reply) {
  const QString classId = text(request->class_id());
  const QString progId = text(request->prog_id());
  if (!isKnownServerClass(classId, progId)) return grpc::Status(grpc::StatusCode::NOT_FOUND, kClassNotRegistered);
  try {
    Session session;
    session.classId = classId;
    session.progId = progId;
    session.computer = text(request->computer());
    createSession(*database_.acquire(), session);
    reply->set_session_token(session.token.toStdString());
    logEvent("bridge-connect", {{"computer", session.computer}});
    return grpc::Status::OK;
  } catch (const std::exception& e) {
    return grpc::Status(grpc::StatusCode::UNAVAILABLE, e.what());
  }
}

// Hands out a shared pointer copied under mutex_. The caller can go on using its Remote after the
// lock is released, even when Disconnect erases the entry or a new Set_Appserver replaces it.
grpc::Status BridgeService::remoteOf(grpc::ServerContext* context, std::shared_ptr<Remote>* remote) {
  const QString token = sessionTokenOf(*context);
  if (token.isEmpty()) return unauthenticated();
  std::lock_guard lock(mutex_);
  auto it = remotes_.find(sessionKey(token));
  if (it == remotes_.end()) {
    return grpc::Status(grpc::StatusCode::FAILED_PRECONDITION,
                        "The bridge has no server yet: call Set_Appserver with the server's computer name first");
  }
  *remote = it->second;
  return grpc::Status::OK;
}

grpc::Status BridgeService::Invoke(grpc::ServerContext* context, const appserver::InvokeRequest* request,
                                   appserver::InvokeReply* reply) {
  const QString method = text(request->method());
  std::vector<db::Variant> args;
  for (const appserver::Value& v : request->args()) args.push_back(fromWire(v));
  // The one method the bridge carries out itself, matched in any letter case: args[0] is the
  // connection kind and args[1] the server list. Anything else is forwarded below.
  if (method.compare(u"Set_Appserver", Qt::CaseInsensitive) == 0) {
    const QString token = sessionTokenOf(*context);
    try {
      std::shared_ptr<Connection> connection = database_.acquire();
      // A bridge session never logs in here (the server behind it checks the login): it lives as long as it is used.
      std::optional<Session> session =
          loadSession(*connection, token, kSessionIdleLimitSeconds, kSessionIdleLimitSeconds);
      if (!session) return unauthenticated();
      if (args.size() < 2) return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "Set_Appserver takes two arguments");
      const QStringList endpoints = serverEndpoints(args[1].toDisplayString());
      if (endpoints.isEmpty()) {
        return grpc::Status(grpc::StatusCode::INVALID_ARGUMENT, "Set_Appserver names no server");
      }
      // Connected and saved before it enters the map. If either step throws, the session keeps the
      // Remote it had, and no other call can see a half-made one, so its mutex is not needed here.
      auto remote = std::make_shared<Remote>();
      remote->endpoints = endpoints;
      remote->caFile = caFile_;
      remote->connect(session->computer);
      const QString target = endpoints.join(u',');
      session->bridgeKind = args[0].toDisplayString();
      // Only the text in the session record is cut to 100 characters; the Remote keeps the full
      // list for failover.
      session->bridgeTarget = target.left(100);
      saveSession(*connection, *session);
      {
        std::lock_guard lock(mutex_);
        // A second Set_Appserver replaces the Remote. A call still running on the old one holds
        // its own shared pointer and finishes there.
        remotes_[sessionKey(token)] = remote;
      }
      logEvent("bridge-target", {{"target", target}});
      toWire(db::Variant(), reply->mutable_result());
      for (const db::Variant& v : args) toWire(v, reply->add_args());
      return grpc::Status::OK;
    } catch (const AppServerError& e) {
      return statusOf(e);
    } catch (const std::exception& e) {
      return grpc::Status(grpc::StatusCode::UNKNOWN, e.what());
    }
  }
  std::shared_ptr<Remote> remote;
  grpc::Status status = remoteOf(context, &remote);
  if (!status.ok()) return status;
  try {
    // Calls of one session queue here for the whole remote call, failover included; other sessions
    // have other Remotes and go on.
    std::lock_guard lock(remote->mutex);
    // repeatableMethod() decides by name whether a call that may already have run is made again on
    // the next server.
    const db::Variant result = remote->withFailover(
        repeatableMethod(method), [&](AppServerClient& client) { return client.invoke(method, args); });
    toWire(result, reply->mutable_result());
    for (const db::Variant& v : args) toWire(v, reply->add_args());
    return grpc::Status::OK;
  } catch (const AppServerError& e) {
    return statusOf(e);
  }
}

grpc::Status BridgeService::OpenProvider(grpc::ServerContext* context, const appserver::OpenRequest* request,
                                         appserver::OpenReply* reply) {
  std::shared_ptr<Remote> remote;
  grpc::Status status = remoteOf(context, &remote);
  if (!status.ok()) return status;
  std::vector<Param> params;
  // Decoded once, before the session's lock is taken, and used again unchanged if the open is
  // repeated.
  for (const appserver::Parameter& p : request->params()) params.push_back(fromWire(p));
  try {
    std::lock_guard lock(remote->mutex);
    // An open is marked repeatable, so a server lost in the middle of it costs the module only
    // time as long as another one answers.
    toWire(remote->withFailover(true,
                                [&](AppServerClient& client) {
                                  return client.open(text(request->provider()), text(request->statement()), params);
                                }),
           reply);
    return grpc::Status::OK;
  } catch (const AppServerError& e) {
    return statusOf(e);
  }
}

// If the server vanishes after the records were sent, the session moves on but the error still
// goes back. The module can then call ApplyOutcome, which runs on the new server over the same
// database.
grpc::Status BridgeService::ApplyUpdates(grpc::ServerContext* context, const appserver::ApplyRequest* request,
                                         appserver::ApplyReply* reply) {
  std::shared_ptr<Remote> remote;
  grpc::Status status = remoteOf(context, &remote);
  if (!status.ok()) return status;
  std::vector<DeltaRecord> records;
  for (const appserver::DeltaRecord& r : request->records()) records.push_back(fromWire(r));
  try {
    std::lock_guard lock(remote->mutex);
    std::vector<RefreshedRow> refreshed;
    // Made again elsewhere only when it never left: the module asks after one that may have run by its id.
    const std::vector<RecordError> errors = remote->withFailover(false, [&](AppServerClient& client) {
      return client.apply(text(request->provider()), text(request->statement()), records, request->max_errors(),
                          &refreshed, text(request->request_id()));
    });
    toWire(errors, refreshed, reply);
    return grpc::Status::OK;
  } catch (const AppServerError& e) {
    return statusOf(e);
  }
}

grpc::Status BridgeService::ApplyOutcome(grpc::ServerContext* context, const appserver::ApplyOutcomeRequest* request,
                                         appserver::ApplyOutcomeReply* reply) {
  std::shared_ptr<Remote> remote;
  grpc::Status status = remoteOf(context, &remote);
  if (!status.ok()) return status;
  try {
    std::lock_guard lock(remote->mutex);
    std::vector<RefreshedRow> refreshed;
    // Asking is repeatable, since it applies nothing. The refreshed rows are sent only when the
    // apply took place; otherwise the reply holds just applied = false.
    const bool applied = remote->withFailover(true, [&](AppServerClient& client) {
      return client.applyOutcome(text(request->request_id()), &refreshed, 30);
    });
    reply->set_applied(applied);
    if (applied) toWire({}, refreshed, reply->mutable_reply());
    return grpc::Status::OK;
  } catch (const AppServerError& e) {
    return statusOf(e);
  }
}

grpc::Status BridgeService::Disconnect(grpc::ServerContext* context, const appserver::DisconnectRequest*,
                                       appserver::DisconnectReply*) {
  const QString token = sessionTokenOf(*context);
  if (token.isEmpty()) return unauthenticated();
  std::shared_ptr<Remote> remote;
  {
    // The entry is erased first, so new calls no longer find the Remote. mutex_ is released before
    // the Remote's mutex is taken, so waiting for a call in progress does not hold up other
    // sessions.
    std::lock_guard lock(mutex_);
    auto it = remotes_.find(sessionKey(token));
    if (it != remotes_.end()) {
      remote = it->second;
      remotes_.erase(it);
    }
  }
  try {
    // Empty when the session never named a server; then only the local session is removed.
    if (remote) {
      std::lock_guard lock(remote->mutex);
      remote->client->disconnect();
    }
    removeSession(*database_.acquire(), token);
  } catch (const std::exception&) {
    // The caller is leaving either way; a remote that went away has dropped its session already.
  }
  return grpc::Status::OK;
}

}  // namespace zentio::server::rpc
