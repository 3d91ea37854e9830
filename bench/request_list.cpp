// The request list of the card-request screen printed to PDF through the screen's own path (its print button:
// the list's order, the data module's calculated and lookup fields, the screen's after-scroll work, the layout's
// rules, the PDF written page by page) against the report engine alone running the same layout over a local copy
// of the same rows, in the same run. The server is the real one on SQLite with the demo installation and the
// requests filled in every column the screen reads, time stamps included. Prints the times, the ratio and the
// growth of the peak memory during the screen's run.
//
// bench_request_list [ROWS]   (100,000 by default)

#include "cardrequest/layouts/frx_rnmvorel.h"
#include "cardrequest/tdtmnmvorel.h"
#include "cardrequest/tfrmnmvorel.h"
#include "demo/demo_data.h"
#include "engines/database.h"
#include "engines/log.h"
#include "framework/session_values.h"
#include "framework/tcaptura.h"
#include "qbe/tzsdbqbe.h"
#include "report/pdf_renderer.h"
#include "rpc/app_server.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include "measure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

using namespace zentio;

namespace {

using namespace zentio::bench;

server::Param param(const char* name, db::Variant value) {
  return server::Param{QString::fromLatin1(name), std::move(value)};
}

// Requests of company 1 in every column the screen and the list read, spread over the demo's units.
void fillRequests(server::Connection& db, int rows) {
  const server::QueryResult units =
      db.query(QStringLiteral("SELECT COD_ARBO, IDE_ARBO, RMT_ANIV FROM GN_ANIVE WHERE COD_EMPR = 1"));
  if (units.rows.empty()) throw std::runtime_error("the demo installation has no units");
  const QDateTime base(QDate(2024, 1, 2), QTime(7, 30, 15, 250));
  server::Transaction t(db);
  for (int i = 0; i < rows; ++i) {
    const auto& unit = units.rows[static_cast<std::size_t>(i) % units.rows.size()];
    db.execute(
        QStringLiteral(
            "INSERT INTO NM_VOREL (COD_EMPR, TIP_REGI, TIP_DOCU, NRO_CONT, COD_EMPL, NOM_EMPL, APE_EMPL, GRU_SANG, "
            "FAC_SANG, NOM_EMPR, COD_ARBO, IDE_ARBO, RMT_NIVE, MOT_SOLI, RMT_SOLI, TIP_CARN, FUE_IMPR, REV_ERSO, "
            "OBS_ERVA, NRO_CARN, CAS_CONT, ADJ_GUID, RUT_FOFI, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES (1, 'E', 'C', "
            ":CONT, :EMPL, :NOM, 'Apellido Apellido', 'O', 'POSITIVO', 'Quelmara S.A.', :ARBO, :IDE, :NIVE, "
            "'Primera vez', 1, :CARN, :IMPR, 'Reverso del carné', 'Sin observaciones', :NRO, 0, "
            "'8a1f6c2e-0000-4000-8000-000000000000', :RUTA, 'BENCH', :HORA, 'A')"),
        {param("CONT", db::Variant(QString::number(i % 7 + 1))), param("EMPL", db::Variant(5000000.0 + i)),
         param("NOM", db::Variant(QStringLiteral("Nombre %1").arg(i))), param("ARBO", unit[0]), param("IDE", unit[1]),
         param("NIVE", unit[2]), param("CARN", db::Variant(QString::number(i % 6 + 1))),
         param("IMPR", db::Variant(i % 3 ? "S" : "N")),
         // Card numbers are unique per company within a small integer; later requests have none yet.
         param("NRO", i < 30000 ? db::Variant(static_cast<std::int16_t>(i + 1000)) : db::Variant::null()),
         param("RUTA", db::Variant(QStringLiteral("/fotos/%1.jpg").arg(5000000 + i))),
         param("HORA", db::Variant(base.addMSecs(static_cast<qint64>(i) * 61001)))});
  }
  t.commit();
}

// A local copy of a dataset's stored rows, with the lookup column the list prints stored beside them.
void copyRows(const db::ClientDataSet& from, db::ClientDataSet& to, const QString& company) {
  db::DataPacket packet = from.packet();
  packet.fields.push_back(db::FieldDef{QStringLiteral("DtfNmbEmpresa"), db::FieldType::String, 80});
  for (auto& row : packet.rows) row.push_back(db::Variant(company));
  to.loadPacket(packet);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  QTemporaryDir dir;
  if (!dir.isValid()) return 1;
  server::setLogEnabled(false);
  const QString password = QString::number(QRandomGenerator::system()->generate64(), 36);

  server::AppServerOptions options;
  options.databaseUrl = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("zentio.db"));
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir.filePath(QStringLiteral("data"));
  server::AppServer appServer(options);
  appServer.start();
  {
    auto db = appServer.database().acquire();
    server::loadDemoData(*db, appServer.database().kind(), options.dataDir, server::DemoPasswords{password});
    fillRequests(*db, rows);
  }

  ui::ScopedScriptedDialogs dialogs;
  framework::SessionValues session;
  session.protocol = QStringLiteral("DCOM");
  session.connectionIdentity = QStringLiteral("SHELL-1");
  session.computerName = QStringLiteral("127.0.0.1:%1").arg(appServer.port());
  session.userCodeAsPassed = QStringLiteral("DNOMINA");
  session.passwordAsPassed = password;
  session.permissionString = QStringLiteral("1DNNNNNNNNN");
  session.programName = QString::fromLatin1(cardrequest::TFrmNmVorel::kProgramName);
  session.clientIpAddress = QStringLiteral("127.0.0.1");
  session.clientDate = QStringLiteral("2024-05-01");
  session.appServerClassId = QString::fromLatin1(server::kServerClassId);
  session.appServerProgId = QString::fromLatin1(server::kServerProgId);
  auto dtm = std::make_unique<cardrequest::TDtmNmVorel>();
  auto lookupList = std::make_unique<framework::TCaptura>();
  framework::TfrmFormaMaestro::setSharedLookupList(lookupList.get());
  auto form = std::make_unique<cardrequest::TFrmNmVorel>(*dtm);
  form->setSessionValues(session);
  form->resize(1000, 700);
  form->show();
  QString failure;
  ui::application().OnException = [&failure](const std::exception& e) { failure = ui::exceptionMessage(e); };
  if (!form->started()) {
    std::fprintf(stderr, "the screen did not start: %s\n", qPrintable(failure));
    return 1;
  }
  form->DBQbe1->Zquery(QString());
  db::ClientDataSet& requests = dtm->QryNmVorel;
  std::printf("requests on screen: %d\n", requests.recordCount());

  // The screen's own path: its print button, the list written as it runs.
  const QString screenPdf = dir.filePath(QStringLiteral("screen.pdf"));
  int screenPages = 0;
  form->writeReport = [&](const QString&, const report::ReportRun& run, bool) {
    report::PdfRenderer pdf(screenPdf);
    run(pdf);
    screenPages = pdf.pageCount();
  };
  const long rssBefore = statusKb("VmRSS");
  resetPeak();
  QElapsedTimer timer;
  timer.start();
  form->spbReporte->click();
  const double screenMs = msSince(timer);
  const long peakGrowthKb = statusKb("VmHWM") - rssBefore;
  if (!failure.isEmpty() || screenPages == 0) {
    std::fprintf(stderr, "the list did not print: %s\n", qPrintable(failure));
    return 1;
  }

  // The engine alone: the same layout and rows, local, with no screen behind them.
  db::ClientDataSet localRequests(QStringLiteral("QryNmVorel"));
  db::ClientDataSet localCompany(QStringLiteral("QryGnEmpre"));
  copyRows(requests, localRequests, requests.fieldByName(QStringLiteral("DtfNmbEmpresa")).asString());
  localCompany.loadPacket(dtm->QryGnEmpre.packet());
  cardrequest::CardReportData data;
  data.requests = &localRequests;
  data.company = &localCompany;
  data.photos = &dtm->QryBiFoemp;
  data.position = &dtm->QryBiCargo;
  data.logo = &dtm->CdsLogoEmpr;
  data.OnGetValue = [&](const QString& name) { return dtm->frxRNmVorelGetValue(name); };
  const QString enginePdf = dir.filePath(QStringLiteral("engine.pdf"));
  int enginePages = 0;
  timer.restart();
  {
    cardrequest::FrxRNmVorel layout(data);
    report::PdfRenderer pdf(enginePdf);
    layout.prepare(pdf);
    enginePages = pdf.pageCount();
  }
  const double engineMs = msSince(timer);

  std::printf("pages: screen %d, engine %d\n", screenPages, enginePages);
  std::printf("request list of %d requests to PDF: screen %.0f ms, engine alone %.0f ms, ratio %.2fx (goal <= 1.5x)\n",
              requests.recordCount(), screenMs, engineMs, screenMs / engineMs);
  std::printf("peak memory growth during the screen's run: %.1f MB (goal <= 100 MB)\n", peakGrowthKb / 1024.0);
  form.reset();
  dtm.reset();
  framework::TfrmFormaMaestro::setSharedLookupList(nullptr);
  appServer.shutdown();
  return screenPages == enginePages ? 0 : 1;
}
