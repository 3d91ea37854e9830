// The standard health-checking protocol as a load balancer's probe speaks it: SERVING while the database answers,
// NOT_SERVING while it cannot be reached, SERVING again once it is back.

#include "support/test_databases.h"

#include "engines/log.h"
#include "ops/data_layout.h"
#include "rpc/app_server.h"

#include "health.grpc.pb.h"

#include <grpcpp/grpcpp.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace zentio::server::testing {
namespace {

using grpc::health::v1::HealthCheckRequest;
using grpc::health::v1::HealthCheckResponse;

// Opens a connection of its own for this one statement. Success means a command that ends without
// a result set: a SELECT ends as PGRES_TUPLES_OK and would give false, as a failed connection
// does.
bool runAdmin(const QString& sql) {
  PGconn* conn = PQconnectdb(qEnvironmentVariable("ZENTIO_TEST_PG_URL").toUtf8().constData());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* res = PQexec(conn, sql.toUtf8().constData());
    ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    PQclear(res);
  }
  // libpq hands out a PGconn even when the connection failed, so it is released on both paths.
  PQfinish(conn);
  return ok;
}

class HealthTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    setLogEnabled(false);
    ASSERT_TRUE(dir_.isValid());
    AppServerOptions options;
    // Port 0 lets the system pick a free port, so the number is known only after start() and is
    // read back from server_->port() for the channel.
    options.listen = QStringLiteral("127.0.0.1:0");
    options.dataDir = dir_.path();
    if (GetParam() == TestEngine::Postgres) {
      QString why;
      options.databaseUrl = freshPostgresUrl(&why);
      // The skip returns from SetUp at once, before there is a server or a database name. TearDown
      // still runs, which is why it tests both before using them.
      if (options.databaseUrl.isEmpty()) GTEST_SKIP() << why.toStdString();
      // The path of the URL starts with a slash: "/zt_1" becomes "zt_1", the bare name that ALTER
      // DATABASE takes.
      databaseName_ = QUrl(options.databaseUrl).path().mid(1);
    }
    server_ = std::make_unique<AppServer>(options);
    server_->start();
    auto channel =
        grpc::CreateChannel("127.0.0.1:" + std::to_string(server_->port()), grpc::InsecureChannelCredentials());
    stub_ = grpc::health::v1::Health::NewStub(channel);
  }
  // Connections are allowed again first, in case the test stopped while the database was away.
  // After a complete run the statement just sets the value it already has.
  void TearDown() override {
    if (!databaseName_.isEmpty())
      runAdmin(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(databaseName_));
    if (server_) server_->shutdown();
    setLogEnabled(true);
  }

  // The database goes away and comes back as an operator would see it happen: the file moved off its volume, or
  // the cluster refusing connections to it.
  void takeDatabaseAway(bool away) {
    if (GetParam() == TestEngine::Postgres) {
      // PostgreSQL does not let a session disallow connections to the database it is in, so the
      // statement goes through runAdmin and the URL from the environment, not through the test's
      // own database.
      ASSERT_TRUE(runAdmin(
          QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2").arg(databaseName_, away ? u"false" : u"true")));
    } else {
      const QString file = DataLayout(dir_.path()).defaultDatabase;
      const QString aside = dir_.filePath(QStringLiteral("aside.db"));
      // QFile::rename does not overwrite: if a file had appeared under the database's name in the
      // meantime, bringing the old one back would return false and fail here.
      ASSERT_TRUE(away ? QFile::rename(file, aside) : QFile::rename(aside, file));
    }
  }

  // What a probe sees once the last answer kept has expired.
  HealthCheckResponse::ServingStatus checkAfterCache(const std::string& service = {}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    return check(service);
  }
  // Without `code` the call has to succeed; with it, the caller judges the status and a failure is
  // not reported here. After a failed call the reply is untouched, so the status returned is the
  // enum's default, UNKNOWN.
  HealthCheckResponse::ServingStatus check(const std::string& service = {}, grpc::StatusCode* code = nullptr) {
    grpc::ClientContext context;
    // A server that does not answer ends the call after ten seconds instead of hanging the test.
    context.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(10));
    HealthCheckRequest request;
    request.set_service(service);
    HealthCheckResponse reply;
    const grpc::Status status = stub_->Check(&context, request, &reply);
    if (code) *code = status.error_code();
    EXPECT_TRUE(status.ok() || code) << status.error_message();
    return reply.status();
  }

  // Members are destroyed in reverse order: the stub and the server go before the directory that
  // holds the server's data is removed.
  QTemporaryDir dir_;
  QString databaseName_;
  std::unique_ptr<AppServer> server_;
  std::unique_ptr<grpc::health::v1::Health::Stub> stub_;
};

TEST_P(HealthTest, ServingOnlyWhileTheDatabaseAnswers) {
  // A watcher sees every change as it happens.
  grpc::ClientContext watchContext;
  // No service name is set, which in this protocol asks about the server as a whole.
  HealthCheckRequest all;
  auto watch = stub_->Watch(&watchContext, all);
  std::mutex mutex;
  std::vector<HealthCheckResponse::ServingStatus> watched;
  std::thread watcher([&] {
    HealthCheckResponse reply;
    // Read blocks until the next message and returns false once the stream ends, which is what
    // lets the thread finish.
    while (watch->Read(&reply)) {
      std::lock_guard lock(mutex);
      watched.push_back(reply.status());
    }
  });

  EXPECT_EQ(check(), HealthCheckResponse::SERVING);
  EXPECT_EQ(check("zentio.appserver.AppServer"), HealthCheckResponse::SERVING);
  takeDatabaseAway(true);
  EXPECT_EQ(checkAfterCache(), HealthCheckResponse::NOT_SERVING);
  EXPECT_EQ(check("zentio.appserver.AppServer"), HealthCheckResponse::NOT_SERVING);
  // Leaves the watch time to report NOT_SERVING before the database returns. Without the pause the
  // outage could end unseen and the sequence below would lack its middle entry.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  takeDatabaseAway(false);
  EXPECT_EQ(checkAfterCache(), HealthCheckResponse::SERVING);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));

  // Cancel comes before join: the stream has no end of its own here, so the thread would stay in
  // Read and join would wait for it. Once joined, `watched` has no other user.
  watchContext.TryCancel();
  watcher.join();
  const std::vector<HealthCheckResponse::ServingStatus> expected = {
      HealthCheckResponse::SERVING, HealthCheckResponse::NOT_SERVING, HealthCheckResponse::SERVING};
  EXPECT_EQ(watched, expected);

  grpc::StatusCode code = grpc::StatusCode::OK;
  // Passing `code` keeps check() from failing on the expected error.
  check("some.other.Service", &code);
  EXPECT_EQ(code, grpc::StatusCode::NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(Engines, HealthTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& param) { return engineName(param.param); });

}  // namespace
}  // namespace zentio::server::testing
