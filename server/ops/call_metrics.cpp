/*
 * Counts calls per method and answers percentile queries from fixed arrays of buckets. record()
 * files each duration under its method; methods() and total() build their summaries from the same
 * map, and total() first merges the histograms. These three take mutex_, which is not recursive,
 * so summary() takes no lock and relies on its caller holding it.
 */
#include "ops/call_metrics.h"

#include <algorithm>
#include <cmath>

namespace zentio::server::ops {

namespace {

// Bucket 0 holds calls of at most 1 µs; bucket i > 0 those above 2^((i-1)/k) and up to 2^(i/k) µs.
int bucketOf(std::int64_t micros) {
  if (micros <= 1) return 0;
  // 1000 µs gives log2 = 9.97, times 8 = 79.7, so bucket 80, whose upper edge is 2^(80/8) = 1024
  // µs. Bucketing and upperEdgeMicros() must stay inverse to each other.
  const double index = std::ceil(std::log2(static_cast<double>(micros)) * CallMetrics::Histogram::kPerDoubling);
  // Longer times than the last edge, 2^38 µs, share the last bucket, so the index stays inside the
  // array.
  return std::min(static_cast<int>(index), CallMetrics::Histogram::kBuckets - 1);
}

double upperEdgeMicros(int bucket) {
  return std::exp2(static_cast<double>(bucket) / CallMetrics::Histogram::kPerDoubling);
}

}  // namespace

void CallMetrics::Histogram::add(std::chrono::microseconds elapsed) {
  const std::int64_t micros = std::max<std::int64_t>(0, elapsed.count());
  ++buckets_.at(static_cast<std::size_t>(bucketOf(micros)));
  ++count_;
  maxMicros_ = std::max(maxMicros_, micros);
}

void CallMetrics::Histogram::merge(const Histogram& other) {
  for (std::size_t i = 0; i < buckets_.size(); ++i) buckets_[i] += other.buckets_[i];
  count_ += other.count_;
  maxMicros_ = std::max(maxMicros_, other.maxMicros_);
}

double CallMetrics::Histogram::percentileMs(double q) const {
  if (count_ == 0) return 0;
  // The rank of the call at fraction q, counted from 1: the median of 10 calls is the 5th.
  const auto rank = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(q * static_cast<double>(count_))));
  std::int64_t seen = 0;
  for (std::size_t i = 0; i < buckets_.size(); ++i) {
    seen += buckets_[i];
    // The edge can lie above every recorded time: a lone call of 1000 µs reads as 1.0 ms, not
    // 1.024.
    if (seen >= rank) return std::min(upperEdgeMicros(static_cast<int>(i)), static_cast<double>(maxMicros_)) / 1000.0;
  }
  // Reached only when q is above 1, since the buckets add up to count_.
  return maxMs();
}

CallMetrics::CallMetrics() : started_(std::chrono::steady_clock::now()) {}

void CallMetrics::record(const QString& method, bool ok, std::chrono::microseconds elapsed) {
  std::lock_guard lock(mutex_);
  // The first call of a method creates its zeroed entry here; a failed call counts in the times as
  // well as in errors.
  Counters& counters = methods_[method];
  counters.times.add(elapsed);
  if (!ok) ++counters.errors;
}

MethodCounters CallMetrics::summary(const QString& method, const Counters& counters) {
  MethodCounters out;
  out.method = method;
  out.calls = counters.times.count();
  out.errors = counters.errors;
  out.p50Ms = counters.times.percentileMs(0.50);
  out.p90Ms = counters.times.percentileMs(0.90);
  out.p99Ms = counters.times.percentileMs(0.99);
  out.maxMs = counters.times.maxMs();
  return out;
}

std::vector<MethodCounters> CallMetrics::methods() const {
  std::lock_guard lock(mutex_);
  std::vector<MethodCounters> out;
  out.reserve(methods_.size());
  for (const auto& [method, counters] : methods_) out.push_back(summary(method, counters));
  return out;
}

MethodCounters CallMetrics::total() const {
  std::lock_guard lock(mutex_);
  Counters all;
  for (const auto& [method, counters] : methods_) {
    all.errors += counters.errors;
    // Percentiles of separate methods cannot be averaged into one for all calls, so the buckets
    // are added up and read afresh.
    all.times.merge(counters.times);
  }
  return summary(QString(), all);
}

std::chrono::seconds CallMetrics::uptime() const {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started_);
}

}  // namespace zentio::server::ops
