// The call counters: percentiles within a bucket of the true value, errors apart, nothing lost when many threads
// count at once.

#include "ops/call_metrics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace zentio::server::ops {
namespace {

using std::chrono::microseconds;

// The exact percentile of sorted times (the call at rank ceil(q * n)), in milliseconds.
double exactMs(std::vector<std::int64_t> micros, double q) {
  // The vector is a copy, so sorting leaves the caller's times in order of recording.
  std::sort(micros.begin(), micros.end());
  // With 7 times and q = 0.5, the product 3.5 is rounded up to rank 4, which is index 3. There
  // must be at least one time, or the index below would be out of range.
  const auto rank =
      std::max<std::size_t>(1, static_cast<std::size_t>(std::ceil(q * static_cast<double>(micros.size()))));
  return static_cast<double>(micros[rank - 1]) / 1000.0;
}

TEST(CallMetrics, PercentilesAreWithinABucketOfTheTrueValue) {
  // The uneven case has 10 slow calls in 500, or 2%. The 50th and 90th percentiles therefore fall
  // among the fast calls and the 99th among the slow ones, so a percentile that mixed the two
  // groups would miss its bounds.
  const struct {
    const char* name;
    std::function<std::int64_t(int)> micros;
    int calls;
  } cases[] = {
      {"even spread 1..1000 ms", [](int i) { return std::int64_t{1000} * (i + 1); }, 1000},
      {"mostly fast, a slow tail", [](int i) { return i % 50 == 0 ? std::int64_t{2'000'000} : std::int64_t{300}; },
       500},
      {"all equal", [](int) { return std::int64_t{12'345}; }, 7},
      {"one call", [](int) { return std::int64_t{42}; }, 1},
      {"sub-microsecond", [](int) { return std::int64_t{0}; }, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CallMetrics metrics;
    std::vector<std::int64_t> times;
    times.reserve(static_cast<std::size_t>(c.calls));
    for (int i = 0; i < c.calls; ++i) {
      // The same value goes to the exact list and to the counters, so both describe the same
      // calls.
      times.push_back(c.micros(i));
      metrics.record(QStringLiteral("OpenProvider"), true, microseconds(times.back()));
    }
    const std::vector<MethodCounters> methods = metrics.methods();
    ASSERT_EQ(methods.size(), 1u);
    const MethodCounters& m = methods.front();
    EXPECT_EQ(m.calls, c.calls);
    EXPECT_EQ(m.errors, 0);
    // The maximum is expected to be exact, not rounded to a bucket as the percentiles may be.
    EXPECT_DOUBLE_EQ(m.maxMs, static_cast<double>(*std::max_element(times.begin(), times.end())) / 1000.0);
    for (const auto& [q, got] : {std::pair{0.50, m.p50Ms}, {0.90, m.p90Ms}, {0.99, m.p99Ms}}) {
      SCOPED_TRACE(q);
      const double exact = exactMs(times, q);
      // Never below the true value, and at most one bucket (2^(1/8), 9%) above it; below 1 µs all is 1 µs.
      EXPECT_GE(got, exact);
      EXPECT_LE(got, std::max(exact * 1.0906, 0.001)) << "exact " << exact;
      // Together with the lower bound this leaves no room when all times are equal: for the single
      // call of 42 µs the result must be 0.042 ms exactly.
      EXPECT_LE(got, m.maxMs);
    }
    EXPECT_LE(m.p50Ms, m.p90Ms);
    EXPECT_LE(m.p90Ms, m.p99Ms);
  }
}

TEST(CallMetrics, MethodsAreCountedApartAndTogether) {
  CallMetrics metrics;
  // With nothing recorded the total must be zeros rather than a division by zero or an error.
  EXPECT_EQ(metrics.total().calls, 0);
  EXPECT_EQ(metrics.total().p99Ms, 0);
  EXPECT_TRUE(metrics.methods().empty());
  for (int i = 0; i < 10; ++i) metrics.record(QStringLiteral("Invoke ProgramLogin"), i != 3, microseconds(2000));
  // Fails for i = 0, 10, up to 80, which makes 9 errors in 90 calls; the loop above fails just
  // once, at i = 3.
  for (int i = 0; i < 90; ++i) metrics.record(QStringLiteral("ApplyUpdates"), i % 10 != 0, microseconds(100));
  const std::vector<MethodCounters> methods = metrics.methods();
  ASSERT_EQ(methods.size(), 2u);
  // This order fits sorting by name as well as by number of calls, so the test doesn't settle
  // which one applies.
  EXPECT_EQ(methods[0].method, QStringLiteral("ApplyUpdates"));
  EXPECT_EQ(methods[0].calls, 90);
  EXPECT_EQ(methods[0].errors, 9);
  EXPECT_EQ(methods[1].method, QStringLiteral("Invoke ProgramLogin"));
  EXPECT_EQ(methods[1].calls, 10);
  EXPECT_EQ(methods[1].errors, 1);
  const MethodCounters total = metrics.total();
  EXPECT_TRUE(total.method.isEmpty());
  EXPECT_EQ(total.calls, 100);
  EXPECT_EQ(total.errors, 10);
  // 90 of the 100 calls took 0.1 ms: the median is theirs, the 99th percentile a login's.
  EXPECT_LT(total.p50Ms, 0.11);
  // In order of time the logins hold ranks 91 to 100, so rank 99 is one of them.
  EXPECT_GE(total.p99Ms, 2.0);
  EXPECT_DOUBLE_EQ(total.maxMs, 2.0);
}

TEST(CallMetrics, ThreadsCountingAtOnceLoseNothing) {
  CallMetrics metrics;
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&metrics, t] {
      for (int i = 0; i < 2000; ++i) {
        metrics.record(t % 2 ? QStringLiteral("OpenProvider") : QStringLiteral("Connect"), i % 4 != 0, microseconds(i));
      }
    });
  }
  // The totals are exact only once all threads have finished.
  for (std::thread& thread : threads) thread.join();
  const MethodCounters total = metrics.total();
  EXPECT_EQ(total.calls, 16000);
  // Every fourth call fails, which is 500 of 2000 in each of the 8 threads. The threads split
  // evenly between two methods, giving 4 times 2000 calls for each.
  EXPECT_EQ(total.errors, 4000);
  for (const MethodCounters& m : metrics.methods()) EXPECT_EQ(m.calls, 8000) << m.method.toStdString();
}

}  // namespace
}  // namespace zentio::server::ops
