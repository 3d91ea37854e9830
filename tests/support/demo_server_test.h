#pragma once

// The fixture of the tests that drive one of our programs as a separate process against a real server on the demo
// installation: a temporary folder, a demo password made for the run, the server, and the Qt application whose
// event loop the server's calls need. The test's parameter is the engine, or a tuple that starts with it.

#include "support/demo_server.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace zentio::server::testing {

inline TestEngine engineOf(TestEngine engine) {
  return engine;
}
template <typename... Rest>
TestEngine engineOf(const std::tuple<TestEngine, Rest...>& parameter) {
  return std::get<0>(parameter);
}

template <typename Param>
class DemoServerTest : public ::testing::TestWithParam<Param> {
 protected:
  // Skips when the engine cannot be had; a subclass that goes on after it checks IsSkipped().
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    password_ = QStringLiteral("d-%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
    QString why;
    server_ = startDemoServer(engineOf(this->GetParam()), dir_, password_, &why);
    if (!server_) GTEST_SKIP() << why.toStdString();
  }
  void TearDown() override {
    if (server_) server_->shutdown();
    setLogEnabled(true);
  }
  QString computer() const { return QStringLiteral("127.0.0.1:%1").arg(server_->port()); }

  int argc_ = 1;
  char name_[12] = "zentio_test";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
  QTemporaryDir dir_;
  QString password_;
  std::unique_ptr<AppServer> server_;
};

}  // namespace zentio::server::testing
