#include "util/scope_exit.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using zentio::util::ScopeExit;

TEST(ScopeExit, RunsOnNormalExitAndOnError) {
  int runs = 0;
  {
    ScopeExit guard([&] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(
      {
        ScopeExit guard([&] { ++runs; });
        throw std::runtime_error("body");
      },
      std::runtime_error);
  EXPECT_EQ(runs, 2);
}

// The error of the body is the one the caller gets; the clean-up's own failure is dropped instead of ending the
// program.
TEST(ScopeExit, AFailingCleanUpDuringAnErrorLeavesTheFirstError) {
  std::string caught;
  try {
    ScopeExit guard([] { throw std::logic_error("clean-up"); });
    throw std::runtime_error("body");
  } catch (const std::exception& error) {
    caught = error.what();
  }
  EXPECT_EQ(caught, "body");
}

TEST(ScopeExit, AFailingCleanUpOnNormalExitRaisesItsError) {
  std::string caught;
  try {
    ScopeExit guard([] { throw std::logic_error("clean-up"); });
  } catch (const std::exception& error) {
    caught = error.what();
  }
  EXPECT_EQ(caught, "clean-up");
}

// A guard inside a destructor that runs while an error unwinds the stack: the error that was already on its way
// before the guard existed does not make the guard drop a failure of its own scope's normal end.
TEST(ScopeExit, CountsOnlyErrorsRaisedSinceItWasMade) {
  struct Unwinder {
    std::string* seen;
    ~Unwinder() {
      try {
        ScopeExit guard([] { throw std::logic_error("inner clean-up"); });
      } catch (const std::exception& error) {
        *seen = error.what();
      }
    }
  };
  std::string seen;
  try {
    Unwinder unwinder{&seen};
    throw std::runtime_error("outer");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(seen, "inner clean-up");
}

}  // namespace
