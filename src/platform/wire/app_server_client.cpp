/*
 * Talks to the application server over gRPC. The constructor sets up the channel, connect()
 * obtains a session token, and later calls send that token as metadata through Impl::prepare(),
 * which also sets the deadline. Requests are turned into wire messages and replies back into the
 * platform's own values. check() raises any status that is not OK as an AppServerError, whose
 * predicates tell the caller what kind of failure it was. After an apply() whose answer was lost,
 * applyOutcome() can ask for the result by the same request id.
 */
#include "wire/app_server_client.h"

#include "wire/open_reply_decoder.h"
#include "wire/server_identity.h"
#include "wire/value_codec.h"

#include "appserver.grpc.pb.h"

#include <grpcpp/grpcpp.h>
#include <grpcpp/impl/client_unary_call.h>
#include <grpcpp/impl/rpc_method.h>

#include <QFile>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace zentio::server {

bool AppServerError::timedOut() const {
  return code_ == grpc::StatusCode::DEADLINE_EXCEEDED;
}

// Wider than serverGone(): a call that ran out of time or was cancelled counts too, although the
// server may still be running.
bool AppServerError::connectionLost() const {
  return code_ == grpc::StatusCode::UNAVAILABLE || code_ == grpc::StatusCode::DEADLINE_EXCEEDED ||
         code_ == grpc::StatusCode::CANCELLED;
}

// True when the server may have carried out the request although no usable answer came back.
// Repeating a call that changes data is then not harmless, which is what the request id of apply()
// and applyOutcome() is for.
bool AppServerError::answerMayBeLost() const {
  return connectionLost() || code_ == grpc::StatusCode::UNKNOWN || code_ == grpc::StatusCode::INTERNAL ||
         code_ == grpc::StatusCode::ABORTED;
}

bool AppServerError::serverGone() const {
  return code_ == grpc::StatusCode::UNAVAILABLE;
}

// Narrower than serverGone(): another UNAVAILABLE may come after the request was already on its
// way. The test rests on gRPC's wording, so a message that begins differently gives false.
bool AppServerError::neverSent() const {
  // gRPC's words when no connection could be picked for the call: the request was never written anywhere.
  return code_ == grpc::StatusCode::UNAVAILABLE && message_.startsWith(u"failed to connect to all addresses");
}

bool AppServerError::sessionUnknown() const {
  return code_ == grpc::StatusCode::UNAUTHENTICATED;
}

QString hostOfTarget(const QString& hostPort) {
  // "[::1]:5000" has its closing bracket at position 4, so three characters are taken from
  // position 1: "::1".
  if (hostPort.startsWith(u'[')) return hostPort.mid(1, hostPort.indexOf(u']') - 1);
  if (hostPort.count(u':') > 1) return hostPort;  // a bare v6 address
  const qsizetype colon = hostPort.lastIndexOf(u':');
  // "server:5000" gives "server"; a target without a port is returned as it is.
  return colon < 0 ? hostPort : hostPort.left(colon);
}

namespace {

bool isLoopback(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
    // An IPv4 address mapped into IPv6 keeps its four octets in bytes 12 to 15, so byte 12 is the
    // 127 of ::ffff:127.0.0.1.
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
  }
  return false;
}

}  // namespace

// True only when every address the name resolves to is a loopback one; a name that also has an
// outside address gives false, as does a failed lookup. The lookup blocks the calling thread.
bool resolvesToLoopback(const QString& host) {
  // The C string handed to getaddrinfo() would end at a zero character, and a different name would
  // be looked up.
  if (host.isEmpty() || host.contains(QChar(0))) return false;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // One socket type is asked for, so that an address is not listed once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) != 0 || !found) return false;
  bool loopback = true;
  for (const addrinfo* a = found; a; a = a->ai_next) loopback = loopback && isLoopback(a->ai_addr);
  ::freeaddrinfo(found);
  return loopback;
}

struct AppServerClient::Impl {
  ClientOptions options;
  std::shared_ptr<grpc::Channel> channel;
  std::unique_ptr<appserver::AppServer::Stub> stub;
  // The open, called with its reply left as bytes: they are read straight into rows (see decodeOpenReply).
  std::unique_ptr<grpc::internal::RpcMethod> openMethod;
  // Empty means no session: connected(), disconnect() and prepare() all read it so.
  QString token;

  // The deadline is a point in time counted from now, so this runs just before the call. Each call
  // needs a context of its own, since gRPC does not let one be used again.
  void prepare(grpc::ClientContext& context, bool withToken) const {
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(options.timeoutSeconds));
    if (withToken && !token.isEmpty()) context.AddMetadata(kSessionMetadataKey, token.toStdString());
  }
};

namespace {

// Throws for any status but OK, so the code after a check() can rely on a filled reply.
void check(const grpc::Status& status) {
  if (!status.ok()) throw AppServerError(status.error_code(), QString::fromStdString(status.error_message()));
}

}  // namespace

AppServerClient::AppServerClient(const ClientOptions& options) : impl_(std::make_unique<Impl>()) {
  impl_->options = options;
  std::shared_ptr<grpc::ChannelCredentials> credentials;
  if (options.tls) {
    grpc::SslCredentialsOptions ssl;
    // Without a CA file the root certificates stay empty and gRPC uses its default ones.
    if (!options.caFile.isEmpty()) {
      QFile file(options.caFile);
      if (!file.open(QIODevice::ReadOnly))
        throw AppServerError(grpc::StatusCode::INVALID_ARGUMENT, QStringLiteral("Cannot read %1").arg(options.caFile));
      ssl.pem_root_certs = file.readAll().toStdString();
    }
    credentials = grpc::SslCredentials(ssl);
  } else {
    credentials = grpc::InsecureChannelCredentials();
  }
  grpc::ChannelArguments arguments;
  // 256 MiB each way. gRPC's default for received messages is 4 MiB, which a large result set
  // would exceed.
  arguments.SetMaxReceiveMessageSize(256 * 1024 * 1024);
  arguments.SetMaxSendMessageSize(256 * 1024 * 1024);
  // While a call waits, the connection is pinged: a server host that left the network (or a process that stopped
  // answering) ends the call as UNAVAILABLE within seconds, where the connection can move to another server, instead
  // of at the call's deadline.
  arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, kKeepaliveMs);
  // A silent peer is noticed after about twice kKeepaliveMs: one interval until the ping is sent,
  // one waiting for its answer.
  arguments.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, kKeepaliveMs);
  arguments.SetInt(GRPC_ARG_KEEPALIVE_PERMIT_WITHOUT_CALLS, 0);
  // Zero lifts the limit on pings without data; otherwise they would stop after a few during a
  // long call, and a lost server would go unnoticed.
  arguments.SetInt(GRPC_ARG_HTTP2_MAX_PINGS_WITHOUT_DATA, 0);
  // This does not connect yet: an unreachable server shows at the first call or in reachable().
  impl_->channel = grpc::CreateCustomChannel(options.target.toStdString(), credentials, arguments);
  impl_->stub = appserver::AppServer::NewStub(impl_->channel);
  // Static because RpcMethod keeps only the pointer to the name, so the string must outlive it.
  static const std::string openName = std::string("/") + appserver::AppServer::service_full_name() + "/OpenProvider";
  impl_->openMethod = std::make_unique<grpc::internal::RpcMethod>(
      openName.c_str(), grpc::internal::RpcMethod::NORMAL_RPC, impl_->channel);
}

AppServerClient::~AppServerClient() = default;

void AppServerClient::connect(const QString& classId, const QString& progId, const QString& computer) {
  grpc::ClientContext context;
  // Sent without a token, even if one is left from an earlier session.
  impl_->prepare(context, false);
  appserver::ConnectRequest request;
  request.set_class_id(classId.toStdString());
  request.set_prog_id(progId.toStdString());
  request.set_computer(computer.toStdString());
  appserver::ConnectReply reply;
  check(impl_->stub->Connect(&context, request, &reply));
  // Reached only on success; a failed connect leaves the former token in place.
  impl_->token = QString::fromStdString(reply.session_token());
}

// Tells whether a token is held, without asking the server; it stays true after the server is
// gone.
bool AppServerClient::connected() const {
  return !impl_->token.isEmpty();
}

// Starts connecting if need be and blocks for at most the given time. No session is needed.
bool AppServerClient::reachable(int milliseconds) {
  return impl_->channel->WaitForConnected(std::chrono::system_clock::now() + std::chrono::milliseconds(milliseconds));
}

// The arguments go both ways: values the server sends back replace those in args. A call that
// fails in check() leaves args as they were.
db::Variant AppServerClient::invoke(const QString& method, std::vector<db::Variant>& args) {
  grpc::ClientContext context;
  impl_->prepare(context, true);
  appserver::InvokeRequest request;
  request.set_method(method.toStdString());
  for (const db::Variant& a : args) rpc::toWire(a, request.add_args());
  appserver::InvokeReply reply;
  check(impl_->stub->Invoke(&context, request, &reply));
  // Bounded by both lists: with three arguments and two sent back, the third keeps its value.
  for (int i = 0; i < reply.args_size() && i < static_cast<int>(args.size()); ++i) {
    args[static_cast<size_t>(i)] = rpc::fromWire(reply.args(i));
  }
  return rpc::fromWire(reply.result());
}

QueryResult AppServerClient::open(const QString& provider, const QString& statement, const std::vector<Param>& params) {
  grpc::ClientContext context;
  impl_->prepare(context, true);
  appserver::OpenRequest request;
  request.set_provider(provider.toStdString());
  request.set_statement(statement.toStdString());
  for (const Param& p : params) rpc::toWire(p, request.add_params());
  grpc::ByteBuffer reply;
  // Called below the generated stub, which would first parse the reply into a message object. The
  // request is still serialised as a protobuf message; the reply stays a ByteBuffer.
  check(grpc::internal::BlockingUnaryCall<appserver::OpenRequest, grpc::ByteBuffer, grpc::protobuf::MessageLite,
                                          grpc::ByteBuffer>(impl_->channel.get(), *impl_->openMethod, &context, request,
                                                            &reply));
  grpc::Slice bytes;
  // The reply may have arrived in several pieces; the decoder takes one contiguous range.
  check(reply.DumpToSingleSlice(&bytes));
  try {
    return rpc::decodeOpenReply(reinterpret_cast<const char*>(bytes.begin()), bytes.size());
  } catch (const std::invalid_argument& e) {
    // Callers thus meet a malformed reply as the same error type as a failed call, and
    // answerMayBeLost() is true for it.
    throw AppServerError(grpc::StatusCode::INTERNAL, QString::fromUtf8(e.what()));
  }
}

std::int64_t AppServerClient::count(const QString& provider, const QString& statement, const std::vector<Param>& params,
                                    int waitMs) {
  grpc::ClientContext context;
  impl_->prepare(context, true);
  // Replaces the deadline set by prepare(), so waitMs alone limits this call.
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(waitMs));
  appserver::OpenRequest request;
  request.set_provider(provider.toStdString());
  request.set_statement(statement.toStdString());
  for (const Param& p : params) rpc::toWire(p, request.add_params());
  appserver::CountReply reply;
  check(impl_->stub->CountProvider(&context, request, &reply));
  return reply.rows();
}

std::vector<RecordError> AppServerClient::apply(const QString& provider, const QString& statement,
                                                const std::vector<DeltaRecord>& records, int maxErrors,
                                                std::vector<RefreshedRow>* refreshed, const QString& requestId) {
  grpc::ClientContext context;
  impl_->prepare(context, true);
  appserver::ApplyRequest request;
  request.set_provider(provider.toStdString());
  request.set_statement(statement.toStdString());
  request.set_max_errors(maxErrors);
  // The id under which applyOutcome() can later ask about this very call; the caller has to keep
  // it.
  request.set_request_id(requestId.toStdString());
  for (const DeltaRecord& r : records) rpc::toWire(r, request.add_records());
  appserver::ApplyReply reply;
  check(impl_->stub->ApplyUpdates(&context, request, &reply));
  return rpc::fromWire(reply, refreshed);
}

// False is the server's own answer that the request was not applied. When no answer comes in time,
// check() raises an error instead, so the two cases cannot be confused.
bool AppServerClient::applyOutcome(const QString& requestId, std::vector<RefreshedRow>* refreshed, int waitSeconds) {
  grpc::ClientContext context;
  impl_->prepare(context, true);
  // A server that was killed is waited for while it starts again, up to the deadline.
  context.set_wait_for_ready(true);
  context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(waitSeconds));
  appserver::ApplyOutcomeRequest request;
  request.set_request_id(requestId.toStdString());
  appserver::ApplyOutcomeReply reply;
  check(impl_->stub->ApplyOutcome(&context, request, &reply));
  // The refreshed rows are touched only when the request was applied.
  if (reply.applied()) rpc::fromWire(reply.reply(), refreshed);
  return reply.applied();
}

namespace {

MethodCallStatus statusOf(const appserver::MethodStatus& in) {
  // Filled by position: the order here must follow that of MethodCallStatus, or percentiles would
  // change places unnoticed.
  return {
      QString::fromStdString(in.method()), in.calls(), in.errors(), in.p50_ms(), in.p90_ms(), in.p99_ms(), in.max_ms()};
}

}  // namespace

ServerStatusReport AppServerClient::status() {
  grpc::ClientContext context;
  impl_->prepare(context, true);
  appserver::StatusReply reply;
  check(impl_->stub->Status(&context, appserver::StatusRequest(), &reply));
  ServerStatusReport report;
  report.version = QString::fromStdString(reply.version());
  report.engine = QString::fromStdString(reply.engine());
  report.schemaVersion = reply.schema_version();
  report.uptimeSeconds = reply.uptime_seconds();
  report.sessions = reply.sessions();
  report.loggedInSessions = reply.logged_in_sessions();
  report.total = statusOf(reply.total());
  report.methods.reserve(static_cast<std::size_t>(reply.methods_size()));
  for (const appserver::MethodStatus& m : reply.methods()) report.methods.push_back(statusOf(m));
  return report;
}

void AppServerClient::disconnect() {
  if (impl_->token.isEmpty()) return;
  grpc::ClientContext context;
  // Has to run before the token is cleared, since it puts the token into the call.
  impl_->prepare(context, true);
  appserver::DisconnectReply reply;
  const grpc::Status status = impl_->stub->Disconnect(&context, appserver::DisconnectRequest(), &reply);
  // Cleared before the status is checked, so the client counts as disconnected even when the call
  // failed, and a second disconnect() does nothing.
  impl_->token.clear();
  check(status);
}

QString AppServerClient::token() const {
  return impl_->token;
}
// Takes the token as given, without asking the server; an empty one makes connected() false.
void AppServerClient::setToken(const QString& token) {
  impl_->token = token;
}

}  // namespace zentio::server
