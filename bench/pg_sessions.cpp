// 32 sessions on PostgreSQL, each opening one request after another for a few seconds: opens per second through
// zentio-appserver against, in the same run, a bare gRPC echo of the same reply's bytes built like the server
// (server_echo.h) and the engine alone (32 libpq connections running the same query), with pgbench's figure for
// the same query beside them when pgbench is installed. Needs a cluster: ZENTIO_BENCH_PG_URL or
// ZENTIO_TEST_PG_URL (a superuser URL; a database of its own is made and dropped).

#include "auth/users.h"
#include "engines/database.h"
#include "engines/log.h"
#include "rpc/app_server.h"
#include "rpc/open_reply_encoder.h"
#include "schema/pg_security.h"
#include "server_echo.h"
#include "wire/app_server_client.h"

#include <libpq-fe.h>

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace zentio::server;
using zentio::db::Variant;

namespace {

// pgbench takes this count as its clients and its threads too. The printed lines spell 32 out in
// their text, so a change here has to be carried into them.
constexpr int kSessions = 32;
// Rows in the bench table, with employee codes 1 to 2000. The query loads draw their codes from
// that range, so each lookup can insist on exactly one row.
constexpr int kRequests = 2000;
constexpr auto kWarmUp = std::chrono::milliseconds(500);
// Has to stay in seconds: pgbench gets count() as its run time, and the same span in milliseconds
// would make it run for 3000 s.
constexpr auto kMeasure = std::chrono::seconds(3);

// One query in two spellings, a named parameter for the server and $1 for libpq. The pgbench
// script holds a third copy. Columns and conditions must stay equal in all of them, or the ratios
// compare different work.
const char* const kOne = "SELECT * FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL = :E AND RMT_SOLI = 1";
const char* const kOnePg = "SELECT * FROM nm_vorel WHERE cod_empr = 1 AND cod_empl = $1 AND rmt_soli = 1";

// Runs one statement on a connection of its own and throws the engine's message when it fails.
// Only PGRES_COMMAND_OK passes, so a statement that returns rows would count as failed.
void admin(const QString& url, const QString& sql) {
  PGconn* conn = PQconnectdb(url.toUtf8().constData());
  PGresult* res = PQexec(conn, sql.toUtf8().constData());
  const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
  // Copied into a string because the message belongs to the connection and is gone after PQfinish.
  const std::string error = PQerrorMessage(conn);
  PQclear(res);
  PQfinish(conn);
  if (!ok) throw std::runtime_error(error);
}

// A database of the bench's own, set up as zentioctl init does, dropped at the end.
struct BenchDatabase {
  QString adminUrl, name, serverUrl;
  explicit BenchDatabase(const QString& cluster) : adminUrl(cluster) {
    // A random 32-bit number as eight hex digits, so 255 gives zentio_bench_000000ff. Runs on the
    // same cluster get separate databases, and the name needs no quoting in SQL.
    name = QStringLiteral("zentio_bench_%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    admin(adminUrl, QStringLiteral("CREATE DATABASE %1").arg(name));
    QUrl url(adminUrl);
    url.setPath(u'/' + name);
    // Taken before the user is replaced below: this URL keeps the cluster's administrator but
    // points at the new database, while serverUrl names the same database as zentio_server.
    const QString databaseAdmin = url.toString();
    url.setUserName(QStringLiteral("zentio_server"));
    url.setPassword(QString());
    serverUrl = url.toString();
    schema::setUpPostgresRoles(databaseAdmin, serverUrl, QString::fromLatin1(kPgDefaultClientRole));
  }
  // FORCE ends connections that are still open, which would otherwise make the drop fail. Errors
  // are swallowed because an exception leaving a destructor ends the program, and this one may run
  // while another exception unwinds.
  ~BenchDatabase() {
    try {
      admin(adminUrl, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    } catch (...) {
    }
  }
};

// Calls the work of each of 32 sessions from a thread of its own for the measuring time, after every session is set
// up (a login takes a while: the password hash is slow on purpose) and a warm-up; answers calls/s.
double throughput(const std::function<std::function<void(int)>(int)>& sessionOf) {
  std::atomic<bool> measuring{false}, stop{false};
  std::atomic<long> calls{0};
  std::atomic<int> failures{0}, ready{0};
  std::vector<std::thread> threads;
  threads.reserve(kSessions);
  for (int s = 0; s < kSessions; ++s) {
    threads.emplace_back([&, s] {
      try {
        // sessionOf runs on the session's own thread and returns the function to repeat, so
        // connecting and logging in stay outside the measured time.
        const std::function<void(int)> work = sessionOf(s);
        ++ready;
        for (int i = 0; !stop; ++i) {
          work(i);
          // A call counts if it ends while measuring is on. One begun in the warm-up may count and
          // one still running at the end does not, which about evens out.
          if (measuring) ++calls;
        }
      } catch (const std::exception& e) {
        std::fprintf(stderr, "session %d: %s\n", s, e.what());
        ++failures;
        // A session that failed in its set-up must report ready as well, or the loop below would
        // wait for it forever.
        ++ready;
      }
    });
  }
  while (ready < kSessions) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(kWarmUp);
  measuring = true;
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kMeasure);
  measuring = false;
  // Divides by the time that really passed, since sleep_for may sleep longer than asked.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  stop = true;
  // The join comes before the throw: destroying a thread that is still joinable ends the program.
  for (auto& t : threads) t.join();
  if (failures > 0) throw std::runtime_error("sessions failed");
  return static_cast<double>(calls.load()) / seconds;
}

std::unique_ptr<AppServerClient> login(int port, const QString& password) {
  ClientOptions options;
  options.target = QStringLiteral("127.0.0.1:%1").arg(port);
  auto client = std::make_unique<AppServerClient>(options);
  client->connect(QString::fromLatin1(kServerClassId), QString::fromLatin1(kServerProgId), QStringLiteral("BENCH"));
  std::vector<Variant> args = {
      Variant::arrayOf({QStringLiteral("BENCH"), QStringLiteral("BENCH"), password, QString(), std::int16_t{1},
                        QStringLiteral("ZNmVorel"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")}),
      Variant(), QString()};
  client->invoke(QStringLiteral("ProgramLogin"), args);
  // The call writes its answer into args[1]. Anything but an array, or a true fifth element, is
  // taken as a refusal.
  if (!args[1].isArray() || args[1].at(4).toBool()) throw std::runtime_error("bench login refused");
  return client;
}

Param param(const char* name, Variant value) {
  return Param{QString::fromLatin1(name), std::move(value), {}};
}

// Inserts all the rows in one transaction, which saves a commit per row. Row i gets code i + 1 and
// a time i seconds after 07:30, so i = 90 is employee 91 at 07:31:30.
void fill(Connection& db) {
  Transaction t(db);
  for (int i = 0; i < kRequests; ++i) {
    db.execute(QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, TIP_REGI, TIP_DOCU, COD_EMPL, NOM_EMPL, APE_EMPL, "
                              "NOM_EMPR, RMT_SOLI, MOT_SOLI, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES (1, 'E', 'C', :E, "
                              ":N, 'Apellido Apellido', 'Quelmara S.A.', 1, 'Primera vez', 'BENCH', :HORA, 'A')"),
               {param("E", i + 1), param("N", QStringLiteral("Nombre %1").arg(i)),
                param("HORA", QDateTime(QDate(2024, 1, 2), QTime(7, 30)).addSecs(i))});
  }
  t.commit();
}

// pgbench's transactions per second for the same query, prepared, 32 clients; negative when not installed.
double pgbench(const QString& url) {
  const QStringList found = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  QString program;
  for (const QString& version : found) {
    const QString candidate = QStringLiteral("/usr/lib/postgresql/%1/bin/pgbench").arg(version);
    // No break here: with several versions installed, the last one in the listing that has pgbench
    // is used.
    if (QFile::exists(candidate)) program = candidate;
  }
  if (program.isEmpty()) return -1;
  QTemporaryDir dir;
  QFile script(dir.filePath(QStringLiteral("one.sql")));
  if (!script.open(QIODevice::WriteOnly)) return -1;
  // Both ends of random are included, so the codes drawn are the ones fill() inserted.
  script.write(QByteArray("\\set e random(1, ") + QByteArray::number(kRequests) +
               ")\nSELECT * FROM nm_vorel WHERE cod_empr = 1 AND cod_empl = :e AND rmt_soli = 1;\n");
  script.close();
  QProcess process;
  // -n skips the vacuum of pgbench's standard tables, which this database does not have. The
  // connection URL goes last, as the database name.
  process.start(program,
                {QStringLiteral("-n"), QStringLiteral("-M"), QStringLiteral("prepared"), QStringLiteral("-c"),
                 QString::number(kSessions), QStringLiteral("-j"), QString::number(kSessions), QStringLiteral("-T"),
                 QString::number(kMeasure.count()), QStringLiteral("-f"), script.fileName(), url});
  // Also false when the program could not be started, so that case ends in -1 like a run of over a
  // minute.
  if (!process.waitForFinished(60000)) return -1;
  const QRegularExpressionMatch tps =
      QRegularExpression(QStringLiteral("tps = ([0-9.]+)")).match(QString::fromUtf8(process.readAllStandardOutput()));
  return tps.hasMatch() ? tps.captured(1).toDouble() : -1;
}

// "server" as the only argument measures the server alone (for a profiler).
int run(bool serverOnly) {
  QString cluster = qEnvironmentVariable("ZENTIO_BENCH_PG_URL");
  if (cluster.isEmpty()) cluster = qEnvironmentVariable("ZENTIO_TEST_PG_URL");
  if (cluster.isEmpty()) {
    std::printf("32 sessions on PostgreSQL: skipped, set ZENTIO_BENCH_PG_URL (or ZENTIO_TEST_PG_URL)\n");
    return 0;
  }
  setLogEnabled(false);
  // Declared before the server, so it is destroyed after it: the database is dropped once the
  // server object is gone, also when an exception leaves this function.
  BenchDatabase database(cluster);
  QTemporaryDir dir;
  AppServerOptions options;
  options.databaseUrl = database.serverUrl;
  // Port 0 lets the system choose a free port; the clients ask server.port() for it.
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir.filePath(QStringLiteral("data"));
  AppServer server(options);
  server.start();
  const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
  std::vector<Variant> replyProbe;
  std::string replyBytes;
  {
    auto db = server.database().acquire();
    db->execute(
        QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (1, 'B', 'Bench', 1)"));
    addUser(*db, QStringLiteral("BENCH"), QStringLiteral("Bench"), QStringLiteral("C"), password);
    db->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('BENCH', 1)"));
    grantRights(*db, QStringLiteral("BENCH"), QStringLiteral("ZNmVorel"), 1, QStringLiteral("all"));
    fill(*db);
    // Gives the planner statistics for the rows just inserted, so its plan does not depend on
    // whether autovacuum has come by yet.
    db->execute(QStringLiteral("ANALYZE NM_VOREL"));
    rpc::OpenReplyEncoder encoder;
    // Encodes one real reply, employee 77 with the name "Nombre 76", for the echo to carry. Other
    // rows differ only by a few digits.
    db->queryInto(QString::fromLatin1(kOne), {param("E", 77)}, encoder);
    replyBytes = encoder.take();
  }

  const double opens = throughput([&](int s) {
    std::shared_ptr<AppServerClient> client = login(server.port(), password);
    // The closure holds the client by shared pointer: std::function needs something it can copy,
    // and the connection lives as long as the work does.
    return [client, s](int i) {
      // Sessions start 61 codes apart and walk upwards. Session 1 begins at 62; session 31 begins
      // at 1892 and wraps to 1 at i = 109, as (1891 + 109) % 2000 + 1 = 1.
      const QueryResult r = client->open(QStringLiteral("DtsPTemporal"), QString::fromLatin1(kOne),
                                         {param("E", (s * 61 + i) % kRequests + 1)});
      if (r.rows.size() != 1) throw std::runtime_error("no row");
    };
  });

  if (serverOnly) {
    std::printf("32 sessions on PostgreSQL, one-row opens: server %.0f/s\n", opens);
    server.shutdown();
    return 0;
  }
  zentio::bench::EchoServer echoServer;
  const double echoes = throughput([&](int) {
    auto client = std::make_shared<zentio::bench::EchoClient>(echoServer.port());
    return [client, &replyBytes](int) {
      if (client->call(replyBytes).size() != replyBytes.size()) throw std::runtime_error("echo lost bytes");
    };
  });

  const double engine = throughput([&](int s) {
    std::shared_ptr<PGconn> conn(PQconnectdb(database.serverUrl.toUtf8().constData()), PQfinish);
    if (PQstatus(conn.get()) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(conn.get()));
    PGresult* prepared = PQprepare(conn.get(), "one", kOnePg, 1, nullptr);
    // The result is not looked at here. If preparing failed, the first execution finds no
    // statement "one" and the session throws there.
    PQclear(prepared);
    return [conn, s](int i) {
      const QByteArray employee = QByteArray::number((s * 61 + i) % kRequests + 1);
      // Points into employee, which therefore has to live until the execution returns.
      const char* values[] = {employee.constData()};
      PGresult* res = PQexecPrepared(conn.get(), "one", 1, values, nullptr, nullptr, 0);
      const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1;
      PQclear(res);
      if (!ok) throw std::runtime_error("the engine found no row");
    };
  });
  const double bench = pgbench(database.serverUrl);

  // The goal is only printed: a ratio below it does not change the exit code.
  std::printf(
      "32 sessions on PostgreSQL, one-row opens: server %.0f/s, bare gRPC echo of its %zu reply bytes %.0f/s, "
      "ratio %.2f (goal >= 0.75)\n",
      opens, replyBytes.size(), echoes, opens / echoes);
  std::printf("32 sessions on PostgreSQL: the engine alone (libpq, prepared) %.0f/s, ratio of the server to it %.2f\n",
              engine, opens / engine);
  if (bench > 0) {
    std::printf("32 sessions on PostgreSQL: pgbench, same query, prepared, 32 clients: %.0f tps\n", bench);
  } else {
    std::printf("32 sessions on PostgreSQL: pgbench not found\n");
  }
  server.shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Catching here makes sure the stack is unwound, so the bench database is dropped before the
  // program exits with 1.
  try {
    return run(argc > 1 && std::string(argv[1]) == "server");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_sessions: %s\n", e.what());
  }
  return 1;
}
