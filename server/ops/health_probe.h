#pragma once

// Whether the server's database answers, as the health-checking service reports it. Each probe opens a connection
// of its own (the pool's connections may outlive a database gone away, or never return to one that came back)
// and reads the schema version through it.

#include <QString>

#include <chrono>
#include <functional>
#include <mutex>

namespace zentio::server::ops {

// One probe of the database at `databaseUrl` ("sqlite:PATH" or "postgresql://..."); never throws.
bool probeDatabase(const QString& databaseUrl);

// A probe's answer kept for a while, so a load balancer asking many times a second costs one probe.
class CachedProbe {
 public:
  CachedProbe(std::function<bool()> probe, std::chrono::milliseconds keep) : probe_(std::move(probe)), keep_(keep) {}
  bool healthy();

 private:
  std::function<bool()> probe_;
  std::chrono::milliseconds keep_;
  std::mutex mutex_;
  std::chrono::steady_clock::time_point at_{};
  bool known_ = false;
  bool healthy_ = false;
};

}  // namespace zentio::server::ops
