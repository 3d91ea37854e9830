// A general group update of 100,000 requests through zentio-appserver on loopback (EjecutarSQL, as the master form
// sends it: the server's audit values, the engine's rights, the before-images of every row and the log row, in one
// transaction) against the same UPDATE run directly on the same SQLite file with the sqlite3 C API, in the same
// run; prints the ratio (goal <= 1.5x) and the server's peak memory growth during its runs.

#include "auth/users.h"
#include "engines/database.h"
#include "engines/log.h"
#include "measure.h"
#include "rpc/app_server.h"
#include "wire/app_server_client.h"

#include <sqlite3.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <stdexcept>

using namespace zentio::server;
using zentio::db::Variant;

namespace {

// Runs the server inside this process on a temporary SQLite file and changes the same rows by two
// routes: updateWithSqlite opens the file itself, while updateThroughServer calls EjecutarSQL over
// loopback. run first creates the company, the user, the rights and the requests, then logs in,
// warms up both routes and times them in alternating rounds. Both routes check that exactly kRows
// rows changed, so the ratio compares equal work. Failures are thrown and end in main with exit
// code 1.
constexpr int kRows = 100000;
constexpr int kRounds = 3;

Param param(const char* name, Variant value) {
  return Param{QString::fromLatin1(name), std::move(value), {}};
}

// Every request gets COD_EMPR 1, the value both updates filter on, so each of them must touch all
// kRows rows.
void fillRequests(Connection& db) {
  const QDateTime base(QDate(2024, 1, 2), QTime(7, 30, 15, 250));
  Transaction t(db);
  for (int i = 0; i < kRows; ++i) {
    // Names, codes, photo paths and times differ from row to row. The times are 61,001 ms apart,
    // and the cast to 64 bits is needed: the last offset is 99,999 * 61,001 = 6,100,038,999 ms,
    // about 70 days.
    db.execute(
        QStringLiteral(
            "INSERT INTO NM_VOREL (COD_EMPR, TIP_REGI, TIP_DOCU, NRO_CONT, COD_EMPL, NOM_EMPL, APE_EMPL, GRU_SANG, "
            "FAC_SANG, NOM_EMPR, COD_ARBO, IDE_ARBO, RMT_NIVE, MOT_SOLI, RMT_SOLI, TIP_CARN, FUE_IMPR, REV_ERSO, "
            "OBS_ERVA, CAS_CONT, ADJ_GUID, RUT_FOFI, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES (1, 'E', 'C', '1', :E, :N, "
            "'Apellido Apellido', 'O', 'POSITIVO', 'Quelmara S.A.', 1, 'A1', 7, 'Primera vez', 1, '1', 'S', "
            "'Reverso del carné', 'Sin observaciones', 0, '8a1f6c2e-0000-4000-8000-000000000000', :RUTA, 'BENCH', "
            ":HORA, 'A')"),
        {param("E", i + 1), param("N", QStringLiteral("Nombre %1").arg(i)),
         param("RUTA", QStringLiteral("/fotos/%1.jpg").arg(5000000 + i)),
         param("HORA", base.addMSecs(static_cast<qint64>(i) * 61001))});
  }
  t.commit();
}

std::unique_ptr<AppServerClient> login(int port, const QString& password) {
  ClientOptions options;
  options.target = QStringLiteral("127.0.0.1:%1").arg(port);
  // The same ten minutes as statementTimeoutMs in run; raise both together if the update may take
  // longer.
  options.timeoutSeconds = 600;
  auto client = std::make_unique<AppServerClient>(options);
  client->connect(QString::fromLatin1(kServerClassId), QString::fromLatin1(kServerProgId), QStringLiteral("BENCH"));
  // The first element carries the login data by position; the other two are places for the
  // server's answer.
  std::vector<Variant> args = {
      Variant::arrayOf({QStringLiteral("BENCH"), QStringLiteral("BENCH"), password, QString(), std::int16_t{1},
                        QStringLiteral("ZNmVorel"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")}),
      Variant(), QString()};
  client->invoke(QStringLiteral("ProgramLogin"), args);
  // Refused when no array came back or when its element 4 is true. The array test must come first,
  // as at(4) reads into it.
  if (!args[1].isArray() || args[1].at(4).toBool()) throw std::runtime_error("bench login refused");
  return client;
}

// The baseline: the same change as one UPDATE in one transaction on the engine alone.
void updateWithSqlite(const QString& path, int round) {
  sqlite3* db = nullptr;
  // Without the create flag a wrong path fails here instead of making an empty database. Opening
  // and closing the connection are part of the measured time.
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    throw std::runtime_error("sqlite3_open_v2 failed");
  // The setting belongs to the connection and not to the file, so it is made again on each call.
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  // BEGIN IMMEDIATE takes the write lock at once. No busy timeout is set, so if another connection
  // is writing, the call fails and throws instead of waiting.
  const QByteArray sql = QStringLiteral(
                             "BEGIN IMMEDIATE; UPDATE NM_VOREL SET OBS_ERVA = 'Directo %1', ACT_USUA = "
                             "'BENCH', ACT_HORA = '2026-12-24 10:00:00.000', ACT_ESTA = 'M' WHERE "
                             "COD_EMPR = 1; COMMIT;")
                             .arg(round)
                             .toUtf8();
  char* error = nullptr;
  if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    // The text belongs to SQLite and is copied before it is freed. Closing the connection then
    // rolls back a transaction left open by the failed statement.
    const std::string message = error ? error : "unknown";
    sqlite3_free(error);
    sqlite3_close(db);
    throw std::runtime_error("direct update failed: " + message);
  }
  // COMMIT does not alter this count, so it is still that of the UPDATE.
  if (sqlite3_changes(db) != kRows) {
    sqlite3_close(db);
    throw std::runtime_error("direct update changed another number of rows");
  }
  sqlite3_close(db);
}

void updateThroughServer(AppServerClient& client, int round) {
  const QString statement = QStringLiteral(
                                "UPDATE NM_VOREL\r\nSET OBS_ERVA = 'Servidor %1', \r\nACT_USUA = :PST_COD_USUA,\r\n"
                                "ACT_HORA = :PDT_ACT_HORA,\r\nACT_ESTA = :PST_ACT_ESTA\r\nWHERE COD_EMPR = :P_COD_EMPR")
                                .arg(round);
  // After the statement come its values in the order the parameters appear in it: user, time,
  // state and company. The last two arguments bring back the row count and the error text.
  std::vector<Variant> args = {
      Variant::arrayOf({Variant(statement), Variant(QStringLiteral("BENCH")), Variant(QDateTime::currentDateTime()),
                        Variant(QStringLiteral("M")), Variant(std::int16_t{1})}),
      Variant(), Variant(QString())};
  // Only a result of 1 is success; otherwise args[2] has the message.
  if (client.invoke(QStringLiteral("EjecutarSQL"), args).toInt() != 1)
    throw std::runtime_error("EjecutarSQL failed: " + args[2].toString().toStdString());
  if (args[1].toInt() != kRows) throw std::runtime_error("the group update changed another number of rows");
}

int run() {
  setLogEnabled(false);
  // Declared before the server and the client, so it is destroyed after them and the database file
  // outlives its users.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("bench.db"));
  AppServerOptions options;
  options.databaseUrl = QStringLiteral("sqlite:") + file;
  // Port 0 lets the system pick a free one; server.port() gives it to the login once the server
  // has started.
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir.filePath(QStringLiteral("data"));
  options.statementTimeoutMs = 600000;
  AppServer server(options);
  server.start();
  const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
  {
    // The block ends the use of this connection before the login and the timed runs. Company 1,
    // the user, the link between them and the rights on ZNmVorel must exist by then, since the
    // login names them.
    auto db = server.database().acquire();
    db->execute(
        QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (1, 'B', 'Bench', 1)"));
    addUser(*db, QStringLiteral("BENCH"), QStringLiteral("Bench"), QStringLiteral("D"), password);
    db->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('BENCH', 1)"));
    grantRights(*db, QStringLiteral("BENCH"), QStringLiteral("ZNmVorel"), 1, QStringLiteral("all"));
    fillRequests(*db);
  }
  auto client = login(server.port(), password);
  // One warm-up each way, so that both start from a file in the page cache.
  updateWithSqlite(file, 0);
  updateThroughServer(*client, 0);

  double direct = 1e300, remote = 1e300;
  // Read after the warm-up, so what the first update left resident counts as before and not as
  // growth.
  const long before = zentio::bench::statusKb("VmRSS");
  zentio::bench::resetPeak();
  long peak = 0;
  // Starts at 1 because the warm-up used 0. Round number and prefix go into OBS_ERVA, so each
  // update writes a text that differs from the one it finds.
  for (int round = 1; round <= kRounds; ++round) {
    direct = std::min(direct, zentio::bench::bestOf(1, [&] { updateWithSqlite(file, round); }));
    remote = std::min(remote, zentio::bench::bestOf(1, [&] { updateThroughServer(*client, round); }));
    // The peak is reset once, before the first round, so this covers the whole process over all
    // rounds, client and direct updates included.
    peak = std::max(peak, zentio::bench::statusKb("VmHWM"));
  }
  std::printf(
      "group update of %d requests: direct UPDATE %.1f ms, EjecutarSQL with before-images %.1f ms, "
      "ratio %.2fx (goal <= 1.5x)\n",
      kRows, direct, remote, remote / direct);
  std::printf("group update of %d requests: server peak memory growth %.1f MB (resident before %.1f MB)\n", kRows,
              static_cast<double>(peak - before) / 1024.0, static_cast<double>(before) / 1024.0);
  return 0;
}

}  // namespace

int main() {
  try {
    // By the time an exception is caught below, the client, the server and the temporary directory
    // have been destroyed, in that order.
    return run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_group: %s\n", e.what());
  }
  return 1;
}
