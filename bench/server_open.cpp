// zentio-appserver speed against a baseline measured in the same run on the same SQLite file:
//   1. opening 100,000 NM_VOREL rows with every column filled (time stamps included) through the server on
//      loopback into the client dataset vs the sqlite3 C API reading every column of the same rows, and vs the
//      server's own query run directly;
//   1b. a one-row open vs a bare gRPC echo of the same reply size, built like the server (server_echo.h);
//   2. 1,000 single-record applies vs 1,000 direct single-row transactions;
//   3. 32 concurrent sessions doing open and apply: latency p50 and p99.

#include "auth/users.h"
#include "db/client_dataset.h"
#include "engines/database.h"
#include "engines/log.h"
#include "rpc/app_server.h"
#include "rpc/open_reply_encoder.h"
#include "server_echo.h"
#include "wire/app_server_client.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

using namespace zentio::server;
using zentio::db::Variant;

namespace {

constexpr int kRows = 100000;
constexpr int kApplies = 1000;
constexpr int kSessions = 32;
constexpr int kRoundsPerSession = 20;
// Opens per round of measure 1b, and equally the echo calls per round; both means are divided by
// it.
constexpr int kOneRowOpens = 2000;

Param param(const char* name, Variant value) {
  return Param{QString::fromLatin1(name), std::move(value), {}};
}

// Builds an insert with no old values. The request number keeps the phases apart: the filled rows
// use 1, the direct applies 2, the server applies 3 and the concurrent sessions 4, so the same
// employee can appear in each.
DeltaRecord insertRecord(int employee, int request) {
  return {UpdateKind::Insert,
          {},
          {{QStringLiteral("COD_EMPR"), std::int16_t{1}},
           {QStringLiteral("COD_EMPL"), employee},
           {QStringLiteral("RMT_SOLI"), request},
           {QStringLiteral("TIP_REGI"), QStringLiteral("E")},
           {QStringLiteral("NOM_EMPL"), QStringLiteral("Bench")}}};
}

// Returns a connected client that has passed ProgramLogin, or throws. The second argument goes out
// empty and comes back as an array, whose element 4 is true when the login is refused; anything
// but an array counts as a refusal too.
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
  if (!args[1].isArray() || args[1].at(4).toBool()) throw std::runtime_error("bench login refused");
  return client;
}

// Every column of the screen's requests, the audit time stamp with milliseconds.
void fillRequests(Connection& db) {
  // Each row's time stamp lies 61,001 ms after the one before, so the milliseconds vary as well:
  // row 0 has 07:30:15.250 and row 1 has 07:31:16.251.
  const QDateTime base(QDate(2024, 1, 2), QTime(7, 30, 15, 250));
  // One transaction covers all the inserts; otherwise SQLite would commit each of the 100,000 rows
  // on its own.
  Transaction t(db);
  for (int i = 0; i < kRows; ++i) {
    db.execute(
        QStringLiteral(
            "INSERT INTO NM_VOREL (COD_EMPR, TIP_REGI, TIP_DOCU, NRO_CONT, COD_EMPL, NOM_EMPL, APE_EMPL, GRU_SANG, "
            "FAC_SANG, NOM_EMPR, COD_ARBO, IDE_ARBO, RMT_NIVE, MOT_SOLI, RMT_SOLI, TIP_CARN, FUE_IMPR, REV_ERSO, "
            "OBS_ERVA, NRO_CARN, CAS_CONT, ADJ_GUID, RUT_FOFI, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES (1, 'E', 'C', "
            ":CONT, :E, :N, 'Apellido Apellido', 'O', 'POSITIVO', 'Quelmara S.A.', :ARBO, 'A1', :NIVE, "
            "'Primera vez', 1, :CARN, :IMPR, 'Reverso del carné', 'Sin observaciones', :NRO, 0, "
            "'8a1f6c2e-0000-4000-8000-000000000000', :RUTA, 'BENCH', :HORA, 'A')"),
        {param("CONT", QString::number(i % 7 + 1)), param("E", i + 1), param("N", QStringLiteral("Nombre %1").arg(i)),
         param("ARBO", std::int16_t(i % 40 + 1)), param("NIVE", i % 90 + 1), param("CARN", QString::number(i % 6 + 1)),
         param("IMPR", QString::fromLatin1(i % 3 ? "S" : "N")),
         // Card numbers are unique per company within a small integer; later requests have none yet.
         param("NRO", i < 30000 ? Variant(std::int16_t(i + 1)) : Variant::null()),
         param("RUTA", QStringLiteral("/fotos/%1.jpg").arg(5000000 + i)),
         param("HORA", base.addMSecs(static_cast<qint64>(i) * 61001))});
  }
  t.commit();
}

// The engine alone: every column of every row read through the sqlite3 C API as its storage gives it.
std::size_t readWithSqlite(const QString& path, const char* sql) {
  // The function opens its own read-only connection, so opening the file and preparing the
  // statement count in the time the caller measures. The rows must already be committed to be seen
  // here.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    throw std::runtime_error("sqlite3_open_v2 failed");
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) throw std::runtime_error("prepare failed");
  // The sum of what was read has no meaning as a number and may wrap around. It makes the loop use
  // every value, so the reads can't be dropped as dead code.
  std::size_t rows = 0, touched = 0;
  const int columns = sqlite3_column_count(stmt);
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_INTEGER: touched += static_cast<std::size_t>(sqlite3_column_int64(stmt, c)); break;
        case SQLITE_FLOAT: touched += static_cast<std::size_t>(sqlite3_column_double(stmt, c)); break;
        case SQLITE_TEXT:
          // Text adds its first byte and its length. An empty text still has a terminating NUL to
          // read, so it adds 0.
          touched += static_cast<std::size_t>(*sqlite3_column_text(stmt, c)) +
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt, c));
          break;
        case SQLITE_BLOB: touched += static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)); break;
        default: break;
      }
    }
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  if (touched == 0) throw std::runtime_error("nothing read");
  return rows;
}

// The client's path: the reply into a packet and the packet's rows into a client dataset's storage, as the module's
// connection and its datasets do.
std::size_t openIntoDataset(AppServerClient& client, const QString& statement, const std::vector<Param>& params = {}) {
  QueryResult result = client.open(QStringLiteral("DtsPTemporal"), statement, params);
  zentio::db::DataPacket packet;
  packet.fields.reserve(result.columns.size());
  for (const ColumnInfo& c : result.columns)
    packet.fields.push_back(zentio::db::FieldDef{c.name, c.type, c.size, c.required, c.inKey, false});
  // The rows are moved, not copied, which keeps an extra copy of the whole result out of the
  // measured time. The packet and the dataset are also destroyed before the caller reads its
  // timer, so freeing them is counted.
  packet.rows = std::move(result.rows);
  zentio::db::ClientDataSet dataset;
  dataset.loadPacket(std::move(packet));
  return static_cast<std::size_t>(dataset.recordCount());
}

// Takes the values by copy, so sorting leaves the caller's vector as it was. The index is p times
// the count, rounded down and held to the last element: with 640 values, 0.5 gives index 320 and
// 0.99 gives 633.
double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t at = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
  return values[at];
}

}  // namespace

namespace {

// "open" as the only argument runs the first measure alone (for a profiler).
int run(int argc, char** argv) {
  const bool openOnly = argc > 1 && std::string(argv[1]) == "open";
  setLogEnabled(false);
  // Declared before the server, so the directory with the database is removed only after the
  // server object is destroyed.
  QTemporaryDir dir;
  AppServerOptions options;
  options.databaseUrl = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("bench.db"));
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir.filePath(QStringLiteral("data"));
  AppServer server(options);
  server.start();
  // A fresh random password for each run, written in base 36; the main client and all the session
  // threads log in with it.
  const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
  // This one connection serves the setup, the direct query and the direct applies. It is declared
  // after the server, so it is given back before the server is destroyed.
  auto db = server.database().acquire();
  // The company, the user, the link between them and the rights are written before the first
  // login, whose arguments name the same user, company 1 and ZNmVorel.
  db->execute(
      QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (1, 'B', 'Bench', 1)"));
  addUser(*db, QStringLiteral("BENCH"), QStringLiteral("Bench"), QStringLiteral("C"), password);
  db->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('BENCH', 1)"));
  grantRights(*db, QStringLiteral("BENCH"), QStringLiteral("ZNmVorel"), 1, QStringLiteral("all"));
  fillRequests(*db);
  const QString all = QStringLiteral("SELECT * FROM NM_VOREL");
  auto client = login(server.port(), password);

  // 1. open: best of three each way.
  double engine = 1e300, direct = 1e300, remote = 1e300;
  // Each round times the three ways one after another, and each keeps its own minimum, so a round
  // slowed by other load on the machine doesn't decide the result.
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer t;
    t.start();
    const size_t n0 = readWithSqlite(dir.filePath(QStringLiteral("bench.db")), "SELECT * FROM NM_VOREL");
    engine = std::min(engine, static_cast<double>(t.nsecsElapsed()) / 1e6);
    t.restart();
    const size_t n1 = db->query(all).rows.size();
    direct = std::min(direct, static_cast<double>(t.nsecsElapsed()) / 1e6);
    t.restart();
    const size_t n2 = openIntoDataset(*client, all);
    remote = std::min(remote, static_cast<double>(t.nsecsElapsed()) / 1e6);
    // A ratio means something only if all three ways read the same rows, so a count other than
    // 100,000 ends the run.
    if (n0 != static_cast<size_t>(kRows) || n1 != n0 || n2 != n0) throw std::runtime_error("row counts differ");
  }
  std::printf(
      "open %d filled rows: sqlite3 C API %.1f ms, server into the client dataset %.1f ms, ratio %.2fx "
      "(goal <= 2.0x)\n",
      kRows, engine, remote, remote / engine);
  std::printf("open %d filled rows: the server's own query %.1f ms, ratio of the open to it %.2fx\n", kRows, direct,
              remote / direct);

  // 1b. one-row opens against an echo of the same reply's bytes: best of three mean times.
  const QString one = QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL = :E AND RMT_SOLI = 1");
  // Encodes the reply for employee 77 once, outside the timing, and every echo call sends those
  // bytes. The employee exists because the filled rows run from 1 to 100,000.
  rpc::OpenReplyEncoder encoder;
  db->queryInto(one, {param("E", 77)}, encoder);
  const std::string replyBytes = encoder.take();
  zentio::bench::EchoServer echoServer;
  zentio::bench::EchoClient echo(echoServer.port());
  double oneRow = 1e300, echoed = 1e300;
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < kOneRowOpens; ++i) {
      // Each open in a round asks for a different employee, 1 to 2,000. The modulo keeps the
      // number within the filled rows even if the count of opens is raised above kRows.
      if (openIntoDataset(*client, one, {param("E", i % kRows + 1)}) != 1) throw std::runtime_error("no row");
    }
    // Nanoseconds become the mean microseconds per open: a round of 600 ms is 600,000 us, or 300
    // us for each of 2,000 opens.
    oneRow = std::min(oneRow, static_cast<double>(t.nsecsElapsed()) / 1e3 / kOneRowOpens);
    t.restart();
    for (int i = 0; i < kOneRowOpens; ++i) {
      if (echo.call(replyBytes).size() != replyBytes.size()) throw std::runtime_error("echo lost bytes");
    }
    echoed = std::min(echoed, static_cast<double>(t.nsecsElapsed()) / 1e3 / kOneRowOpens);
  }
  std::printf("one-row open: %.1f us, bare gRPC echo of its %zu reply bytes %.1f us, ratio %.2fx (goal <= 1.5x)\n",
              oneRow, replyBytes.size(), echoed, oneRow / echoed);

  // With "open" the run ends here, after the one-row opens and the echo have been measured too.
  if (openOnly) {
    client->disconnect();
    server.shutdown();
    return 0;
  }

  // 2. single-record applies.
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < kApplies; ++i) {
    // A transaction per row makes each insert pay for its own commit, to match applies that carry
    // one record each.
    Transaction tx(*db);
    db->execute(QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL) "
                               "VALUES (1, :E, 2, 'E', 'Bench')"),
                {param("E", i + 1)});
    tx.commit();
  }
  const double directApply = static_cast<double>(t.nsecsElapsed()) / 1e6;
  t.restart();
  for (int i = 0; i < kApplies; ++i) {
    // An empty result means the record was applied; anything in it stops the run. The session
    // threads read the result the same way but count a failure instead.
    if (!client->apply(QStringLiteral("DtsPTemporal"), all, {insertRecord(i + 1, 3)}).empty()) {
      throw std::runtime_error("apply failed");
    }
  }
  const double remoteApply = static_cast<double>(t.nsecsElapsed()) / 1e6;
  std::printf("%d single-record applies: direct %.1f ms, server %.1f ms (%.2f ms each), ratio %.2fx\n", kApplies,
              directApply, remoteApply, remoteApply / kApplies, remoteApply / directApply);

  // 3. concurrent sessions.
  std::mutex mutex;
  // The threads append to both vectors under the mutex. They are read without it only after every
  // thread has been joined.
  std::vector<double> openLatency, applyLatency;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  threads.reserve(kSessions);
  for (int s = 0; s < kSessions; ++s) {
    // The session number is captured by value because the loop changes it. The rest is captured by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, s] {
      try {
        // Each thread logs in with a client of its own before any timer starts, so the login isn't
        // part of the latencies.
        auto session = login(server.port(), password);
        for (int r = 0; r < kRoundsPerSession; ++r) {
          QElapsedTimer timer;
          timer.start();
          // BETWEEN includes both ends. Session 12 reads employees 1200 to 1250, which is 51 rows;
          // session 3 reads 300 to 350 and gets 153, since the applies above added requests 2 and
          // 3 for employees 1 to 1,000.
          session->open(QStringLiteral("DtsPTemporal"),
                        QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = :E AND COD_EMPL BETWEEN :A AND :B"),
                        {param("E", std::int16_t{1}), param("A", s * 100), param("B", s * 100 + 50)});
          const double o = static_cast<double>(timer.nsecsElapsed()) / 1e6;
          timer.restart();
          // The employee number is unique across threads while there are fewer than 1,000 rounds:
          // session 2 in round 5 inserts employee 2005.
          const bool ok = session->apply(QStringLiteral("DtsPTemporal"), all, {insertRecord(s * 1000 + r, 4)}).empty();
          const double a = static_cast<double>(timer.nsecsElapsed()) / 1e6;
          if (!ok) ++failures;
          // Taken after both times have been read, so waiting for the other threads doesn't count
          // as latency. A refused apply still leaves its times in the samples.
          std::lock_guard lock(mutex);
          openLatency.push_back(o);
          applyLatency.push_back(a);
        }
      } catch (const std::exception&) {
        // An exception must not leave the thread, as that would terminate the process. It counts
        // as one failure and ends the session, whose remaining rounds then add no samples.
        ++failures;
      }
    });
  }
  for (auto& th : threads) th.join();
  std::printf(
      "%d concurrent sessions x %d rounds: open p50 %.2f ms p99 %.2f ms; apply p50 %.2f ms p99 %.2f ms; "
      "failures %d\n",
      kSessions, kRoundsPerSession, percentile(openLatency, 0.5), percentile(openLatency, 0.99),
      percentile(applyLatency, 0.5), percentile(applyLatency, 0.99), failures.load());
  client->disconnect();
  server.shutdown();
  // The figures are printed even when sessions failed, but the exit code is then 1; missing a
  // speed goal doesn't change it.
  return failures.load() == 0 ? 0 : 1;
}

}  // namespace

// Turns any exception from the run into a line on stderr and exit code 1.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_server: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "bench_server: unexpected error\n");
  }
  return 1;
}
