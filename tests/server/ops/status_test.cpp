// What the server reports of itself: to a user of type D or A only, with the calls, errors and times of each
// method since it started, the schema version and the live sessions; the same counters in the log every interval.

#include "support/server_fixture.h"

#include "engines/log.h"
#include "schema/migrations.h"

#include <grpcpp/grpcpp.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace zentio::server::testing {
namespace {

// The word the server itself uses for its engine in the report, the log and the command's output.
QString engineWord(TestEngine engine) {
  return engine == TestEngine::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("PG");
}

// The pointer leads into the report's own list, so it is good only while the report lives. A
// method that has not been counted gives null.
const MethodCallStatus* methodOf(const ServerStatusReport& report, const QString& method) {
  for (const MethodCallStatus& m : report.methods) {
    if (m.method == method) return &m;
  }
  return nullptr;
}

// Turns the outcome of a call into a code, OK when nothing is thrown. Exceptions of other types
// pass through and fail the test.
int statusCode(const std::function<void()>& call) {
  try {
    call();
  } catch (const AppServerError& e) {
    return e.code();
  }
  return grpc::StatusCode::OK;
}

class StatusTest : public ServerFixture {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so that the fixture's set-up already finds the one-second
    // interval.
    metricsLogSeconds_ = 1;
    ServerFixture::SetUp();
  }
  void TearDown() override {
    // The sink of a test captures locals of its body, which are gone by now. It is removed first,
    // so that a line logged while the base class tears down cannot reach them.
    setLogSink({});
    ServerFixture::TearDown();
  }

  // Three opens that answer and two the engine refuses.
  static void work(AppServerClient& client) {
    // The tests count on these numbers: five OpenProvider calls, two of them errors. Changing a
    // loop means changing their expected figures.
    for (int i = 0; i < 3; ++i)
      client.open(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE"));
    for (int i = 0; i < 2; ++i) {
      // Which code the failure carries is left open; it just may not be OK.
      EXPECT_NE(
          statusCode([&] { client.open(QStringLiteral("DtsPTemporal"), QStringLiteral("SELECT X FROM NO_HAY")); }),
          grpc::StatusCode::OK);
    }
  }
};

TEST_P(StatusTest, AdministratorsAndAuditorsSeeTheCountersOthersAreRefused) {
  // Each of these three clients costs one Connect and one ProgramLogin, and the anonymous one a
  // Connect alone. The exact counts further down depend on it.
  auto admin = loggedInClient(QStringLiteral("ADMINIS"), QStringLiteral("D"), QStringLiteral("all"));
  auto auditor = loggedInClient(QStringLiteral("AUDITA"), QStringLiteral("A"), QStringLiteral("consult"));
  auto ordinary = loggedInClient(QStringLiteral("ORDINA"), QStringLiteral("C"), QStringLiteral("all"));
  auto anonymous = connectedClient();
  work(*admin);

  // Caught here and not through statusCode, because the message to the user is checked as well as
  // the code.
  try {
    ordinary->status();
    ADD_FAILURE() << "an ordinary user saw the server's status";
  } catch (const AppServerError& e) {
    EXPECT_EQ(e.code(), grpc::StatusCode::PERMISSION_DENIED);
    EXPECT_EQ(e.message(), QStringLiteral("El usuario ORDINA no puede ver el estado del servidor"));
  }
  EXPECT_EQ(statusCode([&] { anonymous->status(); }), grpc::StatusCode::PERMISSION_DENIED);
  {
    // A type the client claims changes nothing: the server reads the user's own.
    auto forged = connectedClient();
    // The client has connected, and its token is then replaced by one the server does not know.
    // The refusal is therefore UNAUTHENTICATED, while a known session without the right gets
    // PERMISSION_DENIED. The session from the connect still counts in the report.
    forged->setToken(QStringLiteral("0").repeated(64));
    EXPECT_EQ(statusCode([&] { forged->status(); }), grpc::StatusCode::UNAUTHENTICATED);
  }

  const ServerStatusReport report = admin->status();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(report.version).hasMatch())
      << report.version.toStdString();
  EXPECT_EQ(report.engine, engineWord(GetParam()));
  EXPECT_EQ(report.schemaVersion, schemaVersion());
  EXPECT_GE(report.uptimeSeconds, 0);
  EXPECT_EQ(report.sessions, 5);  // three logged in, one anonymous, the forged token's connect
  EXPECT_EQ(report.loggedInSessions, 3);

  // The five connects are the administrator, the auditor, the ordinary user, the anonymous client
  // and the forged one. The three Status calls are the refusals above, so a refused call counts
  // both as a call and as an error.
  const struct {
    const char* method;
    std::int64_t calls;
    std::int64_t errors;
  } expected[] = {{"Connect", 5, 0},
                  {"Invoke ProgramLogin", 3, 0},
                  {"OpenProvider", 5, 2},
                  {"Status", 3, 3}};  // this call is counted once answered
  std::int64_t calls = 0;
  std::int64_t errors = 0;
  for (const auto& e : expected) {
    SCOPED_TRACE(e.method);
    const MethodCallStatus* m = methodOf(report, QString::fromLatin1(e.method));
    // Stops here if the method is missing, since the lines below follow the pointer.
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->calls, e.calls);
    EXPECT_EQ(m->errors, e.errors);
    EXPECT_GT(m->maxMs, 0);
    // Times differ from run to run, so only their order is checked: a higher percentile cannot be
    // below a lower one, nor above the maximum.
    EXPECT_LE(m->p50Ms, m->p90Ms);
    EXPECT_LE(m->p90Ms, m->p99Ms);
    EXPECT_LE(m->p99Ms, m->maxMs);
    calls += e.calls;
    errors += e.errors;
  }
  // The table must be the whole list: a method counted by the server but not expected here would
  // show in this size.
  EXPECT_EQ(report.methods.size(), std::size(expected));
  // The totals are the sums of the rows: 5 + 3 + 5 + 3 = 16 calls and 0 + 0 + 2 + 3 = 5 errors.
  EXPECT_EQ(report.total.calls, calls);
  EXPECT_EQ(report.total.errors, errors);

  // The auditor sees the same server, with the first status call counted now.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const ServerStatusReport later = auditor->status();
  // Three refusals and the administrator's answered call make four; the auditor's own call is not
  // in its report yet. The errors stay at three because the fourth call succeeded.
  EXPECT_EQ(methodOf(later, QStringLiteral("Status"))->calls, 4);
  EXPECT_EQ(methodOf(later, QStringLiteral("Status"))->errors, 3);
  EXPECT_GE(later.uptimeSeconds, report.uptimeSeconds + 1);
}

// key=value pairs of a log line, quoted values unquoted.
std::map<QString, QString> fieldsOf(const QString& line) {
  // A value is either a quoted string, in which a backslash takes the next character with it, or a
  // run without spaces. The line event=broken why="disco lleno" gives event as broken and why as
  // disco lleno.
  static const QRegularExpression pair(QStringLiteral("(\\w+)=(\"(?:[^\"\\\\]|\\\\.)*\"|\\S+)"));
  std::map<QString, QString> fields;
  for (auto it = pair.globalMatch(line); it.hasNext();) {
    const auto match = it.next();
    QString value = match.captured(2);
    // Drops the outer quotes and turns an escaped quote back into a plain one; other escapes stay
    // as they are written.
    if (value.startsWith(u'"'))
      value = value.mid(1, value.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
    // A key that appears twice keeps its last value.
    fields[match.captured(1)] = value;
  }
  return fields;
}

TEST_P(StatusTest, TheCountersGoToTheLogEveryInterval) {
  std::mutex mutex;
  QStringList lines;
  setLogSink([&](const QByteArray& line) {
    // Lines may still arrive while the loop below reads the list, so both sides take the lock.
    std::lock_guard lock(mutex);
    lines << QString::fromUtf8(line);
  });
  setLogEnabled(true);
  auto admin = loggedInClient(QStringLiteral("ADMINIS"), QStringLiteral("D"), QStringLiteral("all"));
  work(*admin);

  // The first interval's line may have gone before the work; a later one counts it all.
  std::map<QString, QString> server;
  std::map<QString, QString> opens;
  // Fifty waits of 100 ms allow about five seconds, several intervals of one second, and the loop
  // ends as soon as both kinds of line have been found.
  for (int wait = 0; wait < 50 && (server.empty() || opens.empty()); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard lock(mutex);
    // Each pass reads the whole list again from the start, and a later match replaces an earlier
    // one, so the newest line wins.
    for (const QString& line : lines) {
      const std::map<QString, QString> fields = fieldsOf(line);
      // Seven is one connect, one login and five opens. A line written before the work was done
      // shows fewer and is passed over.
      if (fields.count(QStringLiteral("event")) && fields.at(QStringLiteral("event")) == u"metrics" &&
          fields.count(QStringLiteral("calls")) && fields.at(QStringLiteral("calls")).toInt() >= 7) {
        server = fields;
      }
      if (fields.count(QStringLiteral("event")) && fields.at(QStringLiteral("event")) == u"metrics-method" &&
          fields.count(QStringLiteral("method")) && fields.at(QStringLiteral("method")) == u"OpenProvider") {
        opens = fields;
      }
    }
  }
  // Logging stops and the sink goes before the list is used again, because from here on it is read
  // without the lock.
  setLogEnabled(false);
  setLogSink({});
  ASSERT_FALSE(server.empty()) << lines.join(QString()).toStdString();
  ASSERT_FALSE(opens.empty()) << lines.join(QString()).toStdString();
  EXPECT_EQ(server[QStringLiteral("engine")], engineWord(GetParam()));
  EXPECT_EQ(server[QStringLiteral("schema")], QString::number(schemaVersion()));
  EXPECT_EQ(server[QStringLiteral("sessions")], QStringLiteral("1"));
  EXPECT_EQ(server[QStringLiteral("logged_in")], QStringLiteral("1"));
  EXPECT_EQ(server[QStringLiteral("calls")], QStringLiteral("7"));  // connect, login and five opens
  EXPECT_EQ(server[QStringLiteral("errors")], QStringLiteral("2"));
  // These values change with the run or the release, so it is enough that each is there.
  for (const char* key : {"p50_ms", "p90_ms", "p99_ms", "max_ms", "uptime_s", "version"}) {
    EXPECT_FALSE(server[QString::fromLatin1(key)].isEmpty()) << key;
  }
  EXPECT_EQ(opens[QStringLiteral("calls")], QStringLiteral("5"));
  EXPECT_EQ(opens[QStringLiteral("errors")], QStringLiteral("2"));
  EXPECT_GT(opens[QStringLiteral("max_ms")].toDouble(), 0);
}

#ifdef ZENTIOCTL_PATH
TEST_P(StatusTest, ZentioctlPrintsTheStatusToThoseWhoMaySeeIt) {
  // The users are made without logging in, so the sessions and calls counted later come from the
  // commands alone.
  makeUser(QStringLiteral("ADMINIS"), QStringLiteral("D"), QStringLiteral("all"));
  makeUser(QStringLiteral("ORDINA"), QStringLiteral("C"), QStringLiteral("all"));
  // Runs one status command as the given user, with `args` appended, and returns its exit code,
  // standard output and standard error.
  auto zentioctl = [&](const char* user, const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes in the child's environment and the command line names just the variable,
    // so it does not appear among the arguments.
    env.insert(QStringLiteral("ZT_PASSWORD"), password_);
    process.setProcessEnvironment(env);
    process.start(
        QStringLiteral(ZENTIOCTL_PATH),
        QStringList{QStringLiteral("--server"), target(), QStringLiteral("--user"), QString::fromLatin1(user),
                    QStringLiteral("--password-env"), QStringLiteral("ZT_PASSWORD"), QStringLiteral("status")} +
            args);
    // With its input closed, a command that tried to read from it would get end of file instead of
    // waiting.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return std::tuple{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
  };

  const auto [code, out, err] = zentioctl("ADMINIS", {});
  ASSERT_EQ(code, 0) << err.toStdString();
  // The two calls are this command's connect and login; its status request is not counted until it
  // has been answered. The spaces are part of the check, since the text must match as printed.
  for (const QString& expected : {QStringLiteral("engine          %1\n").arg(engineWord(GetParam())),
                                  QStringLiteral("schema version  %1\n").arg(schemaVersion()),
                                  QStringLiteral("sessions        1 open, 1 logged in\n"),
                                  QStringLiteral("calls           2\n"), QStringLiteral("errors          0\n")}) {
    EXPECT_TRUE(out.contains(expected)) << expected.toStdString() << " in\n" << out.toStdString();
  }
  // A row of the method table: one call, no errors, then the times, which are not checked.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("\\nInvoke ProgramLogin +1 +0 ")).match(out).hasMatch())
      << out.toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("uptime +\\d\\d:\\d\\d:\\d\\d\\n")).match(out).hasMatch())
      << out.toStdString();

  const auto [jsonCode, json, jsonErr] = zentioctl("ADMINIS", {QStringLiteral("--format"), QStringLiteral("json")});
  ASSERT_EQ(jsonCode, 0) << jsonErr.toStdString();
  const QJsonObject doc = QJsonDocument::fromJson(json.toUtf8()).object();
  EXPECT_EQ(doc[QStringLiteral("engine")].toString(), engineWord(GetParam()));
  EXPECT_EQ(doc[QStringLiteral("schemaVersion")].toInt(), schemaVersion());
  // The first command's connect, login, status and disconnect, and this one's connect and login.
  EXPECT_EQ(doc[QStringLiteral("total")].toObject()[QStringLiteral("calls")].toInt(), 6);
  // Compared as a list, so the order matters too. Disconnect and Status are there from the first
  // command; this one has done neither when its report is made.
  QStringList methods;
  for (const auto& m : doc[QStringLiteral("methods")].toArray())
    methods << m.toObject()[QStringLiteral("method")].toString();
  EXPECT_EQ(methods, (QStringList{QStringLiteral("Connect"), QStringLiteral("Disconnect"),
                                  QStringLiteral("Invoke ProgramLogin"), QStringLiteral("Status")}));

  const auto [refusedCode, refusedOut, refusedErr] = zentioctl("ORDINA", {});
  EXPECT_NE(refusedCode, 0);
  EXPECT_TRUE(refusedErr.contains(QStringLiteral("El usuario ORDINA no puede ver el estado del servidor")))
      << refusedErr.toStdString();
  // The refusal has to come before any of the report reaches standard output.
  EXPECT_FALSE(refusedOut.contains(QStringLiteral("engine")));
  EXPECT_EQ(count(QStringLiteral("SELECT TOK_SESI FROM ZN_SESION")), 0) << "every command disconnected";
}
#endif

// Each test of the suite runs once per engine, and the engine's name becomes the suffix of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Engines, StatusTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& param) { return engineName(param.param); });

}  // namespace
}  // namespace zentio::server::testing
