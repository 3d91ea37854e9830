/*
 * Answers gRPC health checks from a shared database probe. Check reports the state once, while
 * Watch holds its stream open and writes again only when the state changes. Both take their status
 * from current() and accept the same service names through known().
 */
#include "rpc/health_service.h"

#include "health.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <thread>

namespace zentio::server::rpc {

namespace {

using grpc::health::v1::HealthCheckRequest;
using grpc::health::v1::HealthCheckResponse;

class HealthService final : public grpc::health::v1::Health::Service {
 public:
  explicit HealthService(std::shared_ptr<ops::CachedProbe> probe) : probe_(std::move(probe)) {}

  grpc::Status Check(grpc::ServerContext*, const HealthCheckRequest* request, HealthCheckResponse* reply) override {
    if (!known(request->service())) return {grpc::StatusCode::NOT_FOUND, "unknown service"};
    reply->set_status(current());
    return grpc::Status::OK;
  }

  // An unknown service is not an error here, unlike in Check: the watcher gets SERVICE_UNKNOWN
  // once and the stream stays open until it is cancelled. Each watch occupies its thread for as
  // long as it lasts.
  grpc::Status Watch(grpc::ServerContext* context, const HealthCheckRequest* request,
                     grpc::ServerWriter<HealthCheckResponse>* writer) override {
    HealthCheckResponse reply;
    if (!known(request->service())) {
      reply.set_status(HealthCheckResponse::SERVICE_UNKNOWN);
      writer->Write(reply);
    }
    bool first = true;
    HealthCheckResponse::ServingStatus last = HealthCheckResponse::UNKNOWN;
    while (!context->IsCancelled()) {
      if (known(request->service())) {
        const HealthCheckResponse::ServingStatus now = current();
        if (first || now != last) {
          reply.set_status(now);
          // A failed write means the stream is closed, so the watch ends.
          if (!writer->Write(reply)) break;
          last = now;
          first = false;
        }
      }
      // Short naps, so a cancelled watch or a stopping server ends it at once.
      for (int i = 0; i < 10 && !context->IsCancelled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return grpc::Status::OK;
  }

 private:
  // The name must match the package and service of the application's proto; the empty name stands
  // for the whole server.
  static bool known(const std::string& service) { return service.empty() || service == "zentio.appserver.AppServer"; }
  HealthCheckResponse::ServingStatus current() {
    return probe_->healthy() ? HealthCheckResponse::SERVING : HealthCheckResponse::NOT_SERVING;
  }

  std::shared_ptr<ops::CachedProbe> probe_;
};

}  // namespace

std::unique_ptr<grpc::Service> makeHealthService(std::shared_ptr<ops::CachedProbe> probe) {
  return std::make_unique<HealthService>(std::move(probe));
}

}  // namespace zentio::server::rpc
