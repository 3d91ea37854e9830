// The criteria dialog end to end on both engines: the button of the card requests opens it, criteria are typed
// into its grid, it is accepted, and the dataset reopens with the requests of the demo installation that match.

#include "qbe_dialog_test_support.h"
#include "support/login.h"

#include "core/log.h"
#include "data/sclientdataset.h"
#include "data/sdcomconnection.h"
#include "demo/demo_data.h"
#include "qbe/qbe_default_dialog.h"
#include "qbe/tzsdbqbe.h"
#include "rpc/app_server.h"
#include "support/demo_server.h"
#include "support/test_databases.h"
#include "ui/services/scripted_dialogs.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace zentio::qbe::testing {
namespace {

using server::testing::TestEngine;

using server::testing::demoPassword;

struct QueryCase {
  const char* name;
  std::vector<std::pair<QString, QString>> typed;  // field reference, expression
  QString orderDesc;                               // a field ordered descending, or empty
  const char* status;                              // a status box ticked, or nullptr
  std::vector<int> requests;                       // RMT_SOLI of the rows, in row order when ordered
};

void PrintTo(const QueryCase& c, std::ostream* os) {
  *os << c.name;
}

class QbeDialogServerTest : public ::testing::TestWithParam<std::tuple<TestEngine, QueryCase>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(std::get<0>(GetParam()), dir_, demoPassword(), &why);
    if (!server_) GTEST_SKIP() << why.toStdString();
    connection_ = std::make_unique<data::SDCOMConnection>();
    connection_->setComputerName(QStringLiteral("127.0.0.1:%1").arg(server_->port()));
    connection_->setServerGUID(QString::fromLatin1(server::kServerClassId));
    connection_->setServerName(QString::fromLatin1(server::kServerProgId));
    std::vector<db::Variant> args = support::programLoginArgs(
        {.user = QStringLiteral("DNOMINA"), .password = demoPassword(), .type = QStringLiteral("D")});
    connection_->call(QStringLiteral("ProgramLogin"), args);
    ASSERT_TRUE(args[1].isArray() && !args[1].at(4).toBool()) << args[2].toString().toStdString();

    savedRoot_ = qgetenv("ZENTIO_ROOT");
    qputenv("ZENTIO_ROOT", dir_.filePath(QStringLiteral("suite")).toUtf8());
    qry_.setProviderName(QStringLiteral("DtsPTemporal"));
    qry_.setRemoteServer(connection_.get());
    qry_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
    qry_.open();
    qbe_.setDataset(&qry_);
    qbe_.setPermiteFiltro(true);
    qbe_.setFormatoFecha(QStringLiteral("dd/mm/yyyy"));
    qbe_.FCodEmpr = QStringLiteral("1");
    qbe_.Inicializar(false);
    registerTZQBE();
  }
  void TearDown() override {
    if (!server_) return;
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
    qry_.close();
    connection_.reset();
    server_->shutdown();
    qputenv("ZENTIO_ROOT", savedRoot_);
    server::setLogEnabled(true);
  }

  std::vector<int> requests() {
    std::vector<int> out;
    for (qry_.first(); !qry_.eof(); qry_.next())
      out.push_back(qry_.fieldByName(QStringLiteral("RMT_SOLI")).asInteger());
    return out;
  }

  QTemporaryDir dir_;
  QByteArray savedRoot_;
  std::unique_ptr<server::AppServer> server_;
  std::unique_ptr<data::SDCOMConnection> connection_;
  ui::ScopedScriptedDialogs dialogs_;
  QWidget form_;
  data::SClientDataSet qry_{QStringLiteral("QryNmVorel")};
  TZSDBQbe qbe_{&form_};
};

TEST_P(QbeDialogServerTest, TypedAcceptedReopened) {
  const QueryCase& c = std::get<1>(GetParam());
  dialogs_->answerModal([&](QDialog& d) {
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    for (const auto& [field, text] : c.typed) typeInRow(grid, field, text, 3);
    if (!c.orderDesc.isEmpty()) {
      grid.setCurrentCell(rowOf(grid, c.orderDesc, 3), 1);
      click(d, "RbtDesc");
      click(d, "BtnOrdenar");
    }
    if (c.status != nullptr) {
      control<QTabWidget>(d, "PgcQbe").setCurrentIndex(1);
      control<QCheckBox>(d, c.status).setChecked(true);
    }
    click(d, "BtnAceptar");
  });
  qbe_.Click();
  ASSERT_TRUE(qry_.active());
  std::vector<int> got = requests();
  std::vector<int> expected = c.requests;
  if (c.orderDesc.isEmpty()) std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected) << qry_.commandText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Demo, QbeDialogServerTest,
    ::testing::Combine(
        ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
        ::testing::Values(
            QueryCase{"Visitor", {{QStringLiteral("NOM_EMPL"), QStringLiteral("roberto")}}, {}, nullptr, {4}},
            QueryCase{"Employees", {{QStringLiteral("TIP_REGI"), QStringLiteral("E")}}, {}, nullptr, {1, 2, 3}},
            QueryCase{"NumberedAndOrdered",
                      {{QStringLiteral("RMT_SOLI"), QStringLiteral("> 1")}},
                      QStringLiteral("RMT_SOLI"),
                      nullptr,
                      {4, 3, 2}},
            QueryCase{"NoCardNumber", {{QStringLiteral("NRO_CARN"), QStringLiteral("IS NULL")}}, {}, nullptr, {3, 4}},
            QueryCase{"InList", {{QStringLiteral("FUE_IMPR"), QStringLiteral("IN ('S')")}}, {}, nullptr, {1, 2}},
            QueryCase{"ActiveContracts", {}, {}, "ChkActivos", {1, 2, 3}},
            QueryCase{"ActiveContractsNamed",
                      {{QStringLiteral("MOT_SOLI"), QStringLiteral("Ingreso%")}},
                      {},
                      "ChkActivos",
                      {1}},
            QueryCase{"InactiveContracts", {}, {}, "ChkInactivos", {}})),
    [](const auto& row) {
      return server::testing::engineName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).name;
    });

}  // namespace
}  // namespace zentio::qbe::testing
