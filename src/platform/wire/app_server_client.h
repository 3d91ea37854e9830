#pragma once

// The wire client of zentio-appserver: one session with one server object, synchronous calls. Used by
// zentioctl, the bridge and the tests; the module's connection builds on it.

#include "db/variant.h"
#include "wire/delta.h"
#include "wire/query_result.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zentio::server {

// How often a waiting call's connection is pinged, and how long an answer to the ping may take. The server accepts
// pings this often (see AppServer).
inline constexpr int kKeepaliveMs = 5000;

struct ClientOptions {
  QString target;  // host:port
  bool tls = false;
  QString caFile;  // PEM roots for TLS; empty: the system's roots
  int timeoutSeconds = 120;
};

// A call the server (or the channel) refused: the gRPC status code and the server's message.
class AppServerError : public std::runtime_error {
 public:
  AppServerError(int code, const QString& message)
      : std::runtime_error(message.toStdString()), code_(code), message_(message) {}
  int code() const { return code_; }  // grpc::StatusCode
  // The connection was lost or the call ran out of time.
  bool connectionLost() const;
  // The call may have done its work although its answer never came: the connection was lost, the call ran out
  // of time, or the server failed in a way it could not explain.
  bool answerMayBeLost() const;
  // The server could not be reached or went away: another server of the same database may take the call.
  bool serverGone() const;
  // The call found no connection to the server and so never left this process: repeating it anywhere is safe.
  bool neverSent() const;
  // The server does not know the call's session (it never did, or it ended).
  bool sessionUnknown() const;
  // The call or its statement ran out of time.
  bool timedOut() const;
  const QString& message() const { return message_; }

 private:
  int code_;
  QString message_;
};

// The host of "host:port", "[v6]:port" or a bare host.
QString hostOfTarget(const QString& hostPort);
// True when every address the host resolves to is a loopback address (127.0.0.0/8, ::1, ::ffff:127.x.y.z). A name is
// resolved, never judged by its text
// ("127.0.0.1.example.net" is someone else's); one that does not resolve is not loopback.
bool resolvesToLoopback(const QString& host);

// A server's report of itself (see StatusReply in appserver.proto).
struct MethodCallStatus {
  QString method;  // empty in the total
  std::int64_t calls = 0;
  std::int64_t errors = 0;
  double p50Ms = 0;
  double p90Ms = 0;
  double p99Ms = 0;
  double maxMs = 0;
};
struct ServerStatusReport {
  QString version;
  QString engine;
  int schemaVersion = 0;
  std::int64_t uptimeSeconds = 0;
  int sessions = 0;
  int loggedInSessions = 0;
  MethodCallStatus total;
  std::vector<MethodCallStatus> methods;
};

class AppServerClient {
 public:
  explicit AppServerClient(const ClientOptions& options);
  ~AppServerClient();
  AppServerClient(const AppServerClient&) = delete;
  AppServerClient& operator=(const AppServerClient&) = delete;

  void connect(const QString& classId, const QString& progId, const QString& computer);
  bool connected() const;
  // Whether the server accepts a connection within the time: for choosing among servers before a call.
  bool reachable(int milliseconds);
  // Arguments go by reference: the server's values replace them.
  db::Variant invoke(const QString& method, std::vector<db::Variant>& args);
  QueryResult open(const QString& provider, const QString& statement, const std::vector<Param>& params = {});
  // The record errors; when none, *refreshed (if given) receives the stored rows of the inserted records.
  // requestId (see ApplyRequest.request_id): a retry with the same id is never applied twice.
  std::vector<RecordError> apply(const QString& provider, const QString& statement,
                                 const std::vector<DeltaRecord>& records, int maxErrors = -1,
                                 std::vector<RefreshedRow>* refreshed = nullptr, const QString& requestId = {});
  // Whether the apply of requestId committed. True fills *refreshed with its answer; false means
  // it did not commit and now never will. waitSeconds: how long to wait for a server that is not (yet) reachable.
  bool applyOutcome(const QString& requestId, std::vector<RefreshedRow>* refreshed, int waitSeconds);
  // The rows an open of the same provider and statement would give, counted by the server under the same rules.
  // The server ends a count at its own time limit (DEADLINE_EXCEEDED); `waitMs` is this call's own.
  std::int64_t count(const QString& provider, const QString& statement, const std::vector<Param>& params, int waitMs);
  // The server's status; only a logged-in user the server lets see it gets it.
  ServerStatusReport status();
  void disconnect();

  QString token() const;
  // Continues a session issued elsewhere (the bridge hands its callers' calls on; tests forge tokens).
  void setToken(const QString& token);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zentio::server
