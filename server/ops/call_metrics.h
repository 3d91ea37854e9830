#pragma once

// The calls a server answered since it started: per method, how many, how many failed, and the spread of their
// times. Times are kept in buckets about 9% wide, so memory stays the same however many calls come, and a
// percentile is read to within a bucket.

#include <QString>

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace zentio::server::ops {

struct MethodCounters {
  QString method;
  std::int64_t calls = 0;
  std::int64_t errors = 0;
  double p50Ms = 0;
  double p90Ms = 0;
  double p99Ms = 0;
  double maxMs = 0;
};

class CallMetrics {
 public:
  CallMetrics();

  // `method` names one of the server's own methods, never text a client chose freely: each is kept apart.
  void record(const QString& method, bool ok, std::chrono::microseconds elapsed);

  // Every method called so far, by name.
  std::vector<MethodCounters> methods() const;
  // All methods together.
  MethodCounters total() const;
  std::chrono::seconds uptime() const;

  class Histogram {
   public:
    static constexpr int kPerDoubling = 8;
    static constexpr int kBuckets = 38 * kPerDoubling + 1;  // 1 µs up to about three days
    void add(std::chrono::microseconds elapsed);
    void merge(const Histogram& other);
    // The time under which a fraction q of the calls ended, in milliseconds: the upper edge of its bucket, never
    // more than the slowest call. 0 without calls.
    double percentileMs(double q) const;
    double maxMs() const { return static_cast<double>(maxMicros_) / 1000.0; }
    std::int64_t count() const { return count_; }

   private:
    std::array<std::int64_t, kBuckets> buckets_{};
    std::int64_t count_ = 0;
    std::int64_t maxMicros_ = 0;
  };

 private:
  struct Counters {
    std::int64_t errors = 0;
    Histogram times;
  };
  static MethodCounters summary(const QString& method, const Counters& counters);

  const std::chrono::steady_clock::time_point started_;
  mutable std::mutex mutex_;
  std::map<QString, Counters> methods_;
};

}  // namespace zentio::server::ops
