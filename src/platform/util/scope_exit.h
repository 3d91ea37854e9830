#pragma once

#include <exception>
#include <utility>

namespace zentio::util {

// Runs a clean-up when the scope ends, error or not. A clean-up that fails while another error is already on its
// way is dropped, so that the first error is the one that arrives (two errors at once would end the program); a
// clean-up that fails on a normal exit raises its error.
template <typename F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)), errorsOnEntry_(std::uncaught_exceptions()) {}
  // NOLINTNEXTLINE(bugprone-exception-escape): a clean-up's error on a normal exit is the caller's to handle.
  ~ScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() > errorsOnEntry_) {
      try {
        f_();
      } catch (...) {
      }
      return;
    }
    f_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
  int errorsOnEntry_;
};

}  // namespace zentio::util
