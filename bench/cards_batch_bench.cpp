// zentio-cards' work on 1,000 pending portrait cards with the cards' signed codes against the same without them,
// in the same run, each against the real server on SQLite with the demo installation: the portrait run (the PDF,
// then the numbering, which signs each card's record when the server signs) and the backs of the same cards (with
// their QR codes when textos.ini asks for them). Prints the times, the ratio (goal: at most 1.2) and cards per
// second.
//
// bench_cards [CARDS]   (1,000 by default)

#include "cards_batch.h"

#include "demo/demo_data.h"
#include "engines/database.h"
#include "engines/log.h"
#include "ops/data_layout.h"
#include "rpc/app_server.h"
#include "ui/services/application.h"

#include "measure.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace zentio;

namespace {

using namespace zentio::bench;

void addPending(server::Connection& db, int cards) {
  server::Transaction t(db);
  for (int i = 0; i < cards; ++i) {
    db.execute(QStringLiteral("INSERT INTO NM_VOREL (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, TIP_REGI, TIP_DOCU, "
                              "COD_EMPL, NOM_EMPL, APE_EMPL, TIP_CARN, RMT_SOLI, FUE_IMPR, GRU_SANG, FAC_SANG) "
                              "VALUES ('BENCH', '2026-03-01 10:00:00', 'A', 1, 'X', 'C', %1, 'NOMBRE %2', "
                              "'APELLIDO', 'S', %3, 'N', 'O', 'RH+')")
                   .arg(80000001 + i)
                   .arg(i)
                   .arg(1000 + i));
  }
  t.commit();
}

struct Times {
  double portrait = 0;
  double backs = 0;
  double total() const { return portrait + backs; }
};

Times runOnce(const QTemporaryDir& dir, bool codes, int cards, const QString& password) {
  const QString name = codes ? QStringLiteral("codes") : QStringLiteral("plain");
  // The installation's textos.ini says whether the back carries the code.
  const QString root = dir.filePath(name + QStringLiteral("-root"));
  QDir().mkpath(root + QStringLiteral("/Version"));
  QFile ini(root + QStringLiteral("/Version/textos.ini"));
  if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write textos.ini");
  ini.write(codes ? "[CARNE]\r\nCodigoVerificacion=S\r\n" : "[CARNE]\r\nCodigoVerificacion=N\r\n");
  ini.close();
  qputenv("ZENTIO_ROOT", QFile::encodeName(root));

  server::AppServerOptions options;
  options.databaseUrl = QStringLiteral("sqlite:") + dir.filePath(name + QStringLiteral(".db"));
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir.filePath(name + QStringLiteral("-data"));
  options.signCards = codes;
  server::AppServer appServer(options);
  appServer.start();
  {
    auto db = appServer.database().acquire();
    server::loadDemoData(*db, appServer.database().kind(), server::DataLayout(options.dataDir).filesDir,
                         server::DemoPasswords{password});
    addPending(*db, cards);
  }
  shell::CardsBatchOptions batch;
  batch.server = QStringLiteral("127.0.0.1:%1").arg(appServer.port());
  batch.user = QStringLiteral("DNOMINA");
  batch.company = 1;
  batch.quiet = true;
  batch.pending = true;
  batch.face = shell::CardsBatchOptions::Face::Medida;
  batch.out = dir.filePath(name + QStringLiteral("-portrait.pdf"));
  Times times;
  QElapsedTimer timer;
  timer.start();
  const shell::CardsBatchResult portrait = shell::runCardsBatch(batch, password, nullptr);
  times.portrait = msSince(timer);
  if (portrait.numbered < cards) throw std::runtime_error("the portrait run did not number every card");

  batch.pending = false;
  batch.face = shell::CardsBatchOptions::Face::Reverso;
  batch.out = dir.filePath(name + QStringLiteral("-backs.pdf"));
  timer.restart();
  shell::runCardsBatch(batch, password, nullptr);
  times.backs = msSince(timer);
  appServer.shutdown();
  return times;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int cards = argc > 1 ? std::atoi(argv[1]) : 1000;
  if (cards < 1) {
    std::fprintf(stderr, "usage: bench_cards [CARDS]\n");
    return 2;
  }
  server::setLogEnabled(false);
  QTemporaryDir dir;
  const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);
  try {
    // The plain run first warms the fonts and the caches for both.
    const Times plain = runOnce(dir, false, cards, password);
    const Times coded = runOnce(dir, true, cards, password);
    std::printf("cards: %d\n", cards);
    std::printf("without codes: portrait %.0f ms, backs %.0f ms (%.0f cards/s)\n", plain.portrait, plain.backs,
                2000.0 * cards / plain.total());
    std::printf("with codes:    portrait %.0f ms, backs %.0f ms (%.0f cards/s)\n", coded.portrait, coded.backs,
                2000.0 * cards / coded.total());
    std::printf("ratio with/without: portrait %.2fx, backs %.2fx, both %.2fx (goal <= 1.2x)\n",
                coded.portrait / plain.portrait, coded.backs / plain.backs, coded.total() / plain.total());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_cards: %s\n", e.what());
    return 1;
  }
  return 0;
}
