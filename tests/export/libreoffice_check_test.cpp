// The demo requests exported to .xlsx as the field-selection dialog's writer writes them, opened by LibreOffice
// (headless Calc) and converted to CSV: what a spreadsheet program reads back is the header and every request's
// values, in the screen's order. LibreOffice is part of the test packages (libreoffice-calc-nogui): a machine
// without it fails here rather than passing without the check.

#include "export/tscexcelexport.h"

#include "data/sclientdataset.h"
#include "data/sdcomconnection.h"
#include "support/demo_server.h"
#include "support/login.h"
#include "support/test_databases.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace zentio::exporting {
namespace {

using server::testing::demoPassword;
using server::testing::TestEngine;

// A CSV line as LibreOffice writes it: comma separated, double quotes around fields that need them.
QStringList csvFields(const QString& line) {
  QStringList fields;
  QString current;
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const QChar ch = line[i];
    if (quoted) {
      if (ch == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
        current += ch;
        ++i;
      } else if (ch == QLatin1Char('"')) {
        quoted = false;
      } else {
        current += ch;
      }
    } else if (ch == QLatin1Char('"')) {
      quoted = true;
    } else if (ch == QLatin1Char(',')) {
      fields << current;
      current.clear();
    } else {
      current += ch;
    }
  }
  fields << current;
  return fields;
}

TEST(LibreOfficeCheck, CalcReadsTheExportedDemoRequestsBack) {
  const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  ASSERT_FALSE(soffice.isEmpty()) << "soffice is missing: ./zentio installs libreoffice-calc-nogui for this check";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QString why;
  auto server = server::testing::startDemoServer(TestEngine::Sqlite, dir, demoPassword(), &why);
  ASSERT_TRUE(server) << why.toStdString();

  data::SDCOMConnection connection;
  connection.setComputerName(QStringLiteral("127.0.0.1:%1").arg(server->port()));
  connection.setServerGUID(QString::fromLatin1(server::kServerClassId));
  connection.setServerName(QString::fromLatin1(server::kServerProgId));
  std::vector<db::Variant> login =
      support::programLoginArgs({.user = QStringLiteral("CNOMINA"), .password = demoPassword()});
  connection.call(QStringLiteral("ProgramLogin"), login);
  data::SClientDataSet requests(QStringLiteral("QryNmVorel"));
  requests.setProviderName(QStringLiteral("DtsPTemporal"));
  requests.setRemoteServer(&connection);
  requests.setCommandText(QStringLiteral(
      "SELECT COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL, TIP_REGI, NRO_CARN FROM NM_VOREL ORDER BY COD_EMPR, COD_EMPL"));
  requests.open();
  ASSERT_GT(requests.recordCount(), 1);

  TscExcelExport writer;
  writer.Dataset = &requests;
  writer.Campos = {QStringLiteral("COD_EMPR"), QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"),
                   QStringLiteral("APE_EMPL"), QStringLiteral("TIP_REGI"), QStringLiteral("NRO_CARN")};
  writer.FileName = dir.filePath(QStringLiteral("solicitudes.xlsx"));
  writer.Log = [](const ExportRecord&) {};
  writer.ExportDataSet();

  // A profile of its own, so that no other LibreOffice on the machine holds it.
  QProcess calc;
  calc.start(soffice, {QStringLiteral("-env:UserInstallation=") +
                           QUrl::fromLocalFile(dir.filePath(QStringLiteral("perfil"))).toString(),
                       QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                       QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"), QStringLiteral("--outdir"),
                       dir.path(), writer.FileName});
  ASSERT_TRUE(calc.waitForFinished(180000)) << "LibreOffice did not finish";
  ASSERT_EQ(calc.exitCode(), 0) << calc.readAllStandardError().toStdString();
  QFile csv(dir.filePath(QStringLiteral("solicitudes.csv")));
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << calc.readAllStandardOutput().toStdString();
  const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\n"), Qt::SkipEmptyParts);

  ASSERT_EQ(lines.size(), requests.recordCount() + 1);
  EXPECT_EQ(csvFields(lines[0].trimmed()), writer.Campos);
  int line = 1;
  for (requests.first(); !requests.eof(); requests.next(), ++line) {
    SCOPED_TRACE(lines[line].toStdString());
    const QStringList cells = csvFields(lines[line].trimmed());
    ASSERT_EQ(cells.size(), writer.Campos.size());
    for (qsizetype c = 0; c < writer.Campos.size(); ++c) {
      const db::Field& field = requests.fieldByName(writer.Campos[c]);
      if (field.isNumeric()) {
        QString digits = cells[c];
        digits.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
        EXPECT_EQ(digits.toLongLong(), field.asLargeInt()) << writer.Campos[c].toStdString();
      } else {
        EXPECT_EQ(cells[c], field.asString().trimmed()) << writer.Campos[c].toStdString();
      }
    }
  }
  server->shutdown();
}

}  // namespace
}  // namespace zentio::exporting
