// zentio-appserver speed against a baseline measured in the same run on the same SQLite file:
//   1. opening 100,000 NM_VOREL rows through the server on loopback vs the same query run directly;
//   2. 1,000 single-record applies vs 1,000 direct single-row transactions;
//   3. 32 concurrent sessions doing open and apply: latency p50 and p99.

#include "auth/users.h"
#include "core/database.h"
#include "core/log.h"
#include "rpc/app_server.h"
#include "wire/app_server_client.h"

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

Param param(const char* name, Variant value) {
  return Param{QString::fromLatin1(name), std::move(value), {}};
}

DeltaRecord insertRecord(int employee, int request) {
  return {UpdateKind::Insert,
          {},
          {{QStringLiteral("COD_EMPR"), std::int16_t{1}},
           {QStringLiteral("COD_EMPL"), employee},
           {QStringLiteral("RMT_SOLI"), request},
           {QStringLiteral("TIP_REGI"), QStringLiteral("E")},
           {QStringLiteral("NOM_EMPL"), QStringLiteral("Bench")}}};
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
  if (!args[1].isArray() || args[1].at(4).toBool()) throw std::runtime_error("bench login refused");
  return client;
}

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
  QTemporaryDir dir;
  AppServerOptions options;
  options.databaseUrl = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("bench.db"));
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir.filePath(QStringLiteral("data"));
  AppServer server(options);
  server.start();
  const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
  auto db = server.database().acquire();
  db->execute(
      QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (1, 'B', 'Bench', 1)"));
  addUser(*db, QStringLiteral("BENCH"), QStringLiteral("Bench"), QStringLiteral("C"), password);
  db->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('BENCH', 1)"));
  grantRights(*db, QStringLiteral("BENCH"), QStringLiteral("ZNmVorel"), 1, QStringLiteral("all"));
  {
    Transaction t(*db);
    for (int i = 0; i < kRows; ++i) {
      db->execute(QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, TIP_DOCU, NOM_EMPL, "
                                 "APE_EMPL, GRU_SANG, FAC_SANG, COD_ARBO, MOT_SOLI, TIP_CARN, NRO_CARN, ACT_USUA) "
                                 "VALUES (1, :E, 1, 'E', 'C', :N, 'Apellido Apellido', 'O', 'POSITIVO', 3, "
                                 "'Primera vez', '1', NULL, 'BENCH')"),
                  {param("E", i + 1), param("N", QStringLiteral("Nombre %1").arg(i))});
    }
    t.commit();
  }
  const QString all = QStringLiteral("SELECT * FROM NM_VOREL");
  auto client = login(server.port(), password);

  // 1. open: best of three each way.
  double direct = 1e300, remote = 1e300;
  for (int round = 0; round < 3; ++round) {
    QElapsedTimer t;
    t.start();
    const size_t n1 = db->query(all).rows.size();
    direct = std::min(direct, static_cast<double>(t.nsecsElapsed()) / 1e6);
    t.restart();
    const size_t n2 = client->open(QStringLiteral("DtsPTemporal"), all).rows.size();
    remote = std::min(remote, static_cast<double>(t.nsecsElapsed()) / 1e6);
    if (n1 != static_cast<size_t>(kRows) || n2 != n1) throw std::runtime_error("row counts differ");
  }
  std::printf("open %d rows: direct %.1f ms, server %.1f ms, ratio %.2fx (goal <= 2x)\n", kRows, direct, remote,
              remote / direct);

  if (openOnly) {
    client->disconnect();
    server.shutdown();
    return 0;
  }

  // 2. single-record applies.
  QElapsedTimer t;
  t.start();
  for (int i = 0; i < kApplies; ++i) {
    Transaction tx(*db);
    db->execute(QStringLiteral("INSERT INTO NM_VOREL (COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL) "
                               "VALUES (1, :E, 2, 'E', 'Bench')"),
                {param("E", i + 1)});
    tx.commit();
  }
  const double directApply = static_cast<double>(t.nsecsElapsed()) / 1e6;
  t.restart();
  for (int i = 0; i < kApplies; ++i) {
    if (!client->apply(QStringLiteral("DtsPTemporal"), all, {insertRecord(i + 1, 3)}).empty()) {
      throw std::runtime_error("apply failed");
    }
  }
  const double remoteApply = static_cast<double>(t.nsecsElapsed()) / 1e6;
  std::printf("%d single-record applies: direct %.1f ms, server %.1f ms (%.2f ms each), ratio %.2fx\n", kApplies,
              directApply, remoteApply, remoteApply / kApplies, remoteApply / directApply);

  // 3. concurrent sessions.
  std::mutex mutex;
  std::vector<double> openLatency, applyLatency;
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  threads.reserve(kSessions);
  for (int s = 0; s < kSessions; ++s) {
    threads.emplace_back([&, s] {
      try {
        auto session = login(server.port(), password);
        for (int r = 0; r < kRoundsPerSession; ++r) {
          QElapsedTimer timer;
          timer.start();
          session->open(QStringLiteral("DtsPTemporal"),
                        QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = :E AND COD_EMPL BETWEEN :A AND :B"),
                        {param("E", std::int16_t{1}), param("A", s * 100), param("B", s * 100 + 50)});
          const double o = static_cast<double>(timer.nsecsElapsed()) / 1e6;
          timer.restart();
          const bool ok = session->apply(QStringLiteral("DtsPTemporal"), all, {insertRecord(s * 1000 + r, 4)}).empty();
          const double a = static_cast<double>(timer.nsecsElapsed()) / 1e6;
          if (!ok) ++failures;
          std::lock_guard lock(mutex);
          openLatency.push_back(o);
          applyLatency.push_back(a);
        }
      } catch (const std::exception&) {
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
  return failures.load() == 0 ? 0 : 1;
}

}  // namespace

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
