// The criteria dialog end to end on both engines: the button of the card requests opens it, criteria are typed
// into its grid, it is accepted, and the dataset reopens with the requests of the demo installation that match.

#include "qbe_dialog_test_support.h"
#include "support/login.h"

#include "data/sclientdataset.h"
#include "data/sdcomconnection.h"
#include "demo/demo_data.h"
#include "engines/log.h"
#include "qbe/qbe_default_dialog.h"
#include "qbe/tzsdbqbe.h"
#include "rpc/app_server.h"
#include "support/demo_server.h"
#include "support/test_databases.h"
#include "ui/services/scripted_dialogs.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace zentio::qbe::testing {
namespace {

using server::testing::TestEngine;

using server::testing::demoPassword;

// One query as a user enters it, with the rows it must bring. The fixture below runs it against a
// demo server: it logs in, opens a dataset on NM_VOREL and ties the button to it. Click() then
// opens the dialog, a queued script enters the case and accepts, and the reopened dataset is
// compared with the expected request numbers. The preview is checked along the same path, by
// reading its count and statement just before accepting.
struct QueryCase {
  const char* name;
  std::vector<std::pair<QString, QString>> typed;  // field reference, expression
  QString orderDesc;                               // a field ordered descending, or empty
  // The object name of the check box, by which enterCase looks it up.
  const char* status;                              // a status box ticked, or nullptr
  // Without an ordering the numbers must be listed ascending, because the test sorts what it got
  // before comparing.
  std::vector<int> requests;                       // RMT_SOLI of the rows, in row order when ordered
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the bytes
// of the struct.
void PrintTo(const QueryCase& c, std::ostream* os) {
  *os << c.name;
}

// Holds one server, one logged-in connection and one open dataset per test, for the engine and
// query given by the parameter.
class QbeDialogServerTest : public ::testing::TestWithParam<std::tuple<TestEngine, QueryCase>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(std::get<0>(GetParam()), dir_, demoPassword(), &why);
    // Without a server the test is skipped with the reason startDemoServer gave. The skip returns
    // from SetUp, so nothing below has been set when TearDown runs.
    if (!server_) GTEST_SKIP() << why.toStdString();
    connection_ = std::make_unique<data::SDCOMConnection>();
    connection_->setComputerName(QStringLiteral("127.0.0.1:%1").arg(server_->port()));
    connection_->setServerGUID(QString::fromLatin1(server::kServerClassId));
    connection_->setServerName(QString::fromLatin1(server::kServerProgId));
    // The call writes its answer back into args: element 1 must be an array whose entry 4 is
    // false, and element 2 is the text shown if it is not.
    std::vector<db::Variant> args = support::programLoginArgs(
        {.user = QStringLiteral("DNOMINA"), .password = demoPassword(), .type = QStringLiteral("D")});
    connection_->call(QStringLiteral("ProgramLogin"), args);
    ASSERT_TRUE(args[1].isArray() && !args[1].at(4).toBool()) << args[2].toString().toStdString();

    savedRoot_ = qgetenv("ZENTIO_ROOT");
    // Keeps the dialog's saved queries inside this test's directory.
    qputenv("ZENTIO_ROOT", dir_.filePath(QStringLiteral("suite")).toUtf8());
    qry_.setProviderName(QStringLiteral("DtsPTemporal"));
    qry_.setRemoteServer(connection_.get());
    qry_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
    // The dataset is open on the unfiltered table before the button gets it, so each test shows a
    // reopening with criteria.
    qry_.open();
    qbe_.setDataset(&qry_);
    // The status boxes are on the filter page, so the cases that tick one need it.
    qbe_.setPermiteFiltro(true);
    qbe_.setFormatoFecha(QStringLiteral("dd/mm/yyyy"));
    // The preview's sentence names this company: "Registros de la empresa 1".
    qbe_.FCodEmpr = QStringLiteral("1");
    qbe_.Inicializar(false);
    registerTZQBE();
  }
  void TearDown() override {
    // Set only if the server started; otherwise there is nothing to close and no environment value
    // to restore.
    if (!server_) return;
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
    // From the user to the used: the dataset closes while its connection is still there, and the
    // connection goes before the server shuts down.
    qry_.close();
    connection_.reset();
    server_->shutdown();
    qputenv("ZENTIO_ROOT", savedRoot_);
    server::setLogEnabled(true);
  }

  // Reads the request numbers in the order the dataset returns them and leaves the cursor at the
  // end.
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
  // Declared before qbe_, which is built on it, so it is also destroyed after it.
  QWidget form_;
  data::SClientDataSet qry_{QStringLiteral("QryNmVorel")};
  TZSDBQbe qbe_{&form_};
};

// Waits, as the user does, until the preview has caught up with what was typed: its pause is over and no
// count is under way. Answers what it shows as the count.
QString settledCount(QDialog& d) {
  auto& label = control<QLabel>(d, "LblConteo");
  auto* pause = d.findChild<QTimer*>(QStringLiteral("TmrVistaPrevia"));
  QElapsedTimer waited;
  waited.start();
  // After 30 seconds the loop gives up and the label is returned as it is, so a stuck count shows
  // up as a wrong text instead of a hanging test.
  while (waited.elapsed() < 30000) {
    // The script runs inside the dialog's modal call, so events have to be processed here for the
    // timer to fire and the count to arrive.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Both conditions are needed. While the pause runs, the label may still show the count of the
    // earlier text; once it is over, the label reads "Contando" until the new count is in.
    if (!pause->isActive() && !label.text().startsWith(QStringLiteral("Contando"))) break;
  }
  return label.text();
}

// The label uses the singular for exactly one row, so no rows read "0 registros".
QString rowsText(std::size_t rows) {
  return rows == 1 ? QStringLiteral("1 registro") : QStringLiteral("%1 registros").arg(rows);
}

void enterCase(QDialog& d, const QueryCase& c) {
  auto& grid = control<QTableWidget>(d, "GrdQbe");
  // Column 3 holds the field reference, so rows are found by names such as NOM_EMPL and not by
  // their label.
  for (const auto& [field, text] : c.typed) typeInRow(grid, field, text, 3);
  if (!c.orderDesc.isEmpty()) {
    // "BtnOrdenar" works on the current row, hence the cell is chosen first.
    grid.setCurrentCell(rowOf(grid, c.orderDesc, 3), 1);
    click(d, "RbtDesc");
    click(d, "BtnOrdenar");
  }
  if (c.status != nullptr) {
    control<QTabWidget>(d, "PgcQbe").setCurrentIndex(1);
    control<QCheckBox>(d, c.status).setChecked(true);
  }
}

// While the user types, the preview counts the rows the query will show and shows the statement it will run.
TEST_P(QbeDialogServerTest, ThePreviewCountsWhatTheQueryThenShows) {
  const QueryCase& c = std::get<1>(GetParam());
  QString counted;
  QString statement;
  dialogs_->answerModal([&](QDialog& d) {
    enterCase(d, c);
    // Taken before accepting, since the count has to be right while the user is still typing.
    counted = settledCount(d);
    statement = control<QPlainTextEdit>(d, "MemSentencia").toPlainText();
    click(d, "BtnAceptar");
  });
  qbe_.Click();
  ASSERT_TRUE(qry_.active());
  // For "NumberedAndOrdered" the dataset then holds requests 4, 3 and 2, so the label must have
  // read "3 registros".
  EXPECT_EQ(counted, rowsText(requests().size()));
  EXPECT_EQ(statement.trimmed(), qry_.commandText().trimmed());
}

TEST_P(QbeDialogServerTest, TypedAcceptedReopened) {
  const QueryCase& c = std::get<1>(GetParam());
  dialogs_->answerModal([&](QDialog& d) {
    enterCase(d, c);
    click(d, "BtnAceptar");
  });
  qbe_.Click();
  ASSERT_TRUE(qry_.active());
  std::vector<int> got = requests();
  std::vector<int> expected = c.requests;
  // A query without ORDER BY may return its rows in a different order on each engine, so they are
  // sorted first. An ordered case is compared as it came.
  if (c.orderDesc.isEmpty()) std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected) << qry_.commandText().toStdString();
}

// Two engines times eight queries. "ActiveContracts" alone brings requests 1, 2 and 3, and adding
// "Ingreso%" narrows them to 1, so status boxes and typed criteria apply together.
// "InactiveContracts" matches nothing, which covers the empty result.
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

using QbePreviewTest = QbeDialogServerTest;

// A criterion that would be left out is marked with its reason before OK; the sentence tells the rest. Hidden,
// the preview stays hidden at the next press.
TEST_P(QbePreviewTest, MarksDroppedCriteriaAndRemembersBeingHidden) {
  // The user data directory is moved below the test's own, so nothing kept there by an earlier run
  // can decide whether the preview starts out shown.
  const QByteArray savedData = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", dir_.filePath(QStringLiteral("data-home")).toUtf8());
  dialogs_->answerModal([&](QDialog& d) {
    auto& grid = control<QTableWidget>(d, "GrdQbe");
    EXPECT_TRUE(control<QCheckBox>(d, "ChkVistaPrevia").isChecked());
    typeInRow(grid, QStringLiteral("NOM_EMPL"), QStringLiteral("rob%"), 3);
    typeInRow(grid, QStringLiteral("RMT_SOLI"), QStringLiteral("4; DROP TABLE NM_VOREL"), 3);
    grid.setCurrentCell(0, 0);  // leaves the cell: the editor commits
    // The count is that of "rob%" alone: the criterion on RMT_SOLI is left out because of the SQL
    // command in it.
    EXPECT_EQ(settledCount(d), QStringLiteral("1 registro"));
    const QTableWidgetItem* dropped = grid.item(rowOf(grid, QStringLiteral("RMT_SOLI"), 3), 1);
    EXPECT_EQ(dropped->toolTip(), QStringLiteral("Este criterio no se aplicará: contiene una palabra de órdenes SQL"));
    EXPECT_TRUE(dropped->background().color().isValid());
    // "rob%" is put into words as a beginning, and the dropped criterion is not mentioned.
    EXPECT_EQ(control<QLabel>(d, "LblDescripcion").text(),
              QStringLiteral("Registros de la empresa 1 cuyo NOM_EMPL empieza por «rob»"));
    // The dialog is cancelled afterwards, so hiding the preview must be remembered without
    // accepting the query.
    control<QCheckBox>(d, "ChkVistaPrevia").setChecked(false);
    EXPECT_TRUE(control<QGroupBox>(d, "GrpVistaPrevia").isHidden());
    click(d, "BtnCancelar");
  });
  qbe_.Click();
  // The second press builds its dialog anew, so the box can be unticked only if the choice was
  // stored.
  dialogs_->answerModal([&](QDialog& d) {
    EXPECT_FALSE(control<QCheckBox>(d, "ChkVistaPrevia").isChecked());
    EXPECT_TRUE(control<QGroupBox>(d, "GrpVistaPrevia").isHidden());
    control<QCheckBox>(d, "ChkVistaPrevia").setChecked(true);
    click(d, "BtnCancelar");
  });
  qbe_.Click();
  qputenv("XDG_DATA_HOME", savedData);
}

// The alias makes this a suite of its own, so the test runs once per engine and not once for each
// query above. The case is empty because the script does its own typing.
INSTANTIATE_TEST_SUITE_P(Demo, QbePreviewTest,
                         ::testing::Combine(::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                                            ::testing::Values(QueryCase{"None", {}, {}, nullptr, {}})),
                         [](const auto& row) { return server::testing::engineName(std::get<0>(row.param)); });

}  // namespace
}  // namespace zentio::qbe::testing
