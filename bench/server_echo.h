#pragma once

// A bare gRPC echo built as zentio-appserver builds its server and its client: the synchronous service API, an
// insecure loopback port and channel, the same message limits. It answers the bytes it is sent, so a call costs
// the round trip alone.

#include <grpcpp/grpcpp.h>

#include <memory>
#include <string>

namespace zentio::bench {

class EchoServer {
 public:
  EchoServer();
  ~EchoServer();
  int port() const { return port_; }

 private:
  std::unique_ptr<grpc::Service> service_;
  std::unique_ptr<grpc::Server> server_;
  int port_ = 0;
};

class EchoClient {
 public:
  explicit EchoClient(int port);
  // Sends the bytes and answers what came back.
  std::string call(const std::string& payload);

 private:
  std::shared_ptr<grpc::Channel> channel_;
};

}  // namespace zentio::bench
