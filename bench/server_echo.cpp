/*
 * Carries raw bytes through one unary gRPC method, with no message type or generated stub on
 * either side. The server registers a handler that assigns the request buffer to the reply. The
 * client makes a blocking call to the same method path and joins the slices of the answer into a
 * string. The server has to start before its port is known, and a client is then built with that
 * port.
 */
#include "server_echo.h"

#include <grpcpp/impl/codegen/client_unary_call.h>
#include <grpcpp/impl/codegen/method_handler.h>
#include <grpcpp/impl/codegen/rpc_service_method.h>

#include <stdexcept>

namespace zentio::bench {

namespace {

constexpr const char* kMethod = "/bench.Echo/Echo";
constexpr int kMessageLimit = 256 * 1024 * 1024;

class EchoService final : public grpc::Service {
 public:
  EchoService() {
    // The base class takes ownership of the method object and of the handler inside it, so nothing
    // here deletes them.
    AddMethod(new grpc::internal::RpcServiceMethod(
        kMethod, grpc::internal::RpcMethod::NORMAL_RPC,
        new grpc::internal::RpcMethodHandler<EchoService, grpc::ByteBuffer, grpc::ByteBuffer>(
            [](EchoService*, grpc::ServerContext*, const grpc::ByteBuffer* request, grpc::ByteBuffer* reply) {
              *reply = *request;
              return grpc::Status::OK;
            },
            this)));
  }
};

}  // namespace

EchoServer::EchoServer() : service_(std::make_unique<EchoService>()) {
  grpc::ServerBuilder builder;
  // Port 0 lets the system pick a free port. BuildAndStart writes the number to port_, so it can
  // be read only after that call.
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port_);
  builder.RegisterService(service_.get());
  builder.SetMaxReceiveMessageSize(kMessageLimit);
  builder.SetMaxSendMessageSize(kMessageLimit);
  server_ = builder.BuildAndStart();
  if (!server_ || port_ == 0) throw std::runtime_error("the echo server did not start");
}

EchoServer::~EchoServer() {
  server_->Shutdown();
}

EchoClient::EchoClient(int port) {
  grpc::ChannelArguments arguments;
  arguments.SetMaxReceiveMessageSize(kMessageLimit);
  arguments.SetMaxSendMessageSize(kMessageLimit);
  channel_ =
      grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port), grpc::InsecureChannelCredentials(), arguments);
}

std::string EchoClient::call(const std::string& payload) {
  const grpc::Slice slice(payload);
  const grpc::ByteBuffer request(&slice, 1);
  grpc::ByteBuffer reply;
  grpc::ClientContext context;
  const grpc::internal::RpcMethod method(kMethod, grpc::internal::RpcMethod::NORMAL_RPC, channel_);
  const grpc::Status status = grpc::internal::BlockingUnaryCall<grpc::ByteBuffer, grpc::ByteBuffer>(
      channel_.get(), method, &context, request, &reply);
  if (!status.ok()) throw std::runtime_error("echo failed: " + status.error_message());
  // A large reply may arrive in several slices, so they are appended in order.
  std::vector<grpc::Slice> slices;
  if (!reply.Dump(&slices).ok()) throw std::runtime_error("echo reply unreadable");
  std::string out;
  for (const grpc::Slice& s : slices) out.append(reinterpret_cast<const char*>(s.begin()), s.size());
  return out;
}

}  // namespace zentio::bench
