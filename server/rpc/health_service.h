#pragma once

// The standard gRPC health-checking service (grpc.health.v1.Health): SERVING while the database answers,
// NOT_SERVING when it does not. The whole server ("") and the application service by its full name are known.

#include "ops/health_probe.h"

#include <memory>

namespace grpc {
class Service;
}

namespace zentio::server::rpc {

// `probe` is asked on every Check and, while a Watch lasts, once a second.
std::unique_ptr<grpc::Service> makeHealthService(std::shared_ptr<ops::CachedProbe> probe);

}  // namespace zentio::server::rpc
