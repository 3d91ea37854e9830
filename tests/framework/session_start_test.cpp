// The session start against the real server with the demo installation, on both engines: the login request and
// answer, access denial and the anonymous login, the rights of each demo user on the navigator, the sub-navigators
// and the menus, the engine panel and the information caption, the companies, the date format, the auditor
// columns and the thread count; then the company change and the initial query with a preset filter.

#include "framework/session_start.h"
#include "framework/company_selector.h"
#include "framework/master_form_rights.h"

#include "data/sclientdataset.h"
#include "data/sdatasource.h"
#include "data/sdcomconnection.h"
#include "data/tzdatasetloglist.h"
#include "demo/demo_data.h"
#include "engines/log.h"
#include "qbe/tzsdbqbe.h"
#include "rpc/app_server.h"
#include "support/demo_server.h"
#include "support/test_databases.h"
#include "ui/controls/tzscmbcodigo.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"
#include "ui/services/suite_colors.h"
#include "util/exceptions.h"

#include <QAction>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

using server::testing::TestEngine;
using ui::NavigateBtn;

using server::testing::demoPassword;

// The three ACT_ columns are selected for everyone, so that the auditor's grid can show them
// without another statement.
const QString kPeople =
    QStringLiteral("SELECT COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL, ACT_USUA, ACT_HORA, ACT_ESTA FROM NM_VOREL");

// Each test gets its own server, connection and widgets. SetUp() wires them without logging in,
// as() chooses the user, and startUp() runs the start as far as the rights. Tests that need an
// open main dataset then call companies() with a CompanySelector. The session values are shared
// with SessionStart, which writes back into them, so a test must set its user and filter before it
// constructs or prepares the start.
class SessionStartTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
    // An engine that cannot be started skips the test with its reason instead of failing it. The
    // body does not run then, but gtest still calls TearDown().
    if (!server_) GTEST_SKIP() << why.toStdString();
    engine_ = GetParam() == TestEngine::Sqlite ? QStringLiteral("SQLITE") : QStringLiteral("PG");

    session_.protocol = QStringLiteral("DCOM");
    session_.connectionIdentity = QStringLiteral("SHELL-1");
    // The endpoint is host and port in one text, taken from the server that was just started.
    // Further endpoints can follow after a comma.
    session_.computerName = QStringLiteral("127.0.0.1:%1").arg(server_->port());
    session_.passwordAsPassed = demoPassword();
    session_.programName = QStringLiteral("ZNmVorel");
    session_.clientIpAddress = QStringLiteral("127.0.0.1");
    // Passed in year-month-day order on purpose: after the companies are loaded it must read
    // 01/05/2024.
    session_.clientDate = QStringLiteral("2024-05-01");
    session_.appServerClassId = QString::fromLatin1(server::kServerClassId);
    session_.appServerProgId = QString::fromLatin1(server::kServerProgId);
    session_.localServerClassId = QStringLiteral("{76C45AD6-5F21-4783-8DF3-186A2EF137D3}");
    session_.localServerProgId = QStringLiteral("ZNmVorelBD.ZNmVorel");
    session_.localServerPublicKeyToken = QStringLiteral("5b19c7e4d2a86f01");

    // Setting the remote server only links the dataset to the connection. Nothing is opened here,
    // which lets a test check that a failed preparation never connected.
    main_.setProviderName(QStringLiteral("DtsPTemporal"));
    main_.setRemoteServer(&connection_);
    main_.setCommandText(kPeople);
    main_.setSMainTable(QStringLiteral("NM_VOREL"));
    dtsFrm_.setDataSet(&main_);
    navigator_->setDataSource(&dtsFrm_);
    navigator_->setVisibleButtons(ui::TZNavegador::allButtons());
    grid_->setDataSource(&dtsFrm_);
    qbe_->setDataset(&main_);
    // This dataset has no statement. Its main table name is what matters: it makes the dataset one
    // that the change log follows.
    sub_.setProviderName(QStringLiteral("DtsPTemporal"));
    sub_.setRemoteServer(&connection_);
    sub_.setSMainTable(QStringLiteral("BI_EMPLE"));
    subSource_.setDataSet(&sub_);
    // The sub-navigator is not named in screen_. The start has to find it in the widget tree,
    // where it lies two levels below the form, inside recordView_.
    subNavigator_->setDataSource(&subSource_);
    subNavigator_->setVisibleButtons(ui::TZNavegador::allButtons());
    company_.setProviderName(QStringLiteral("DtsGnEmpre"));
    company_.setRemoteServer(&connection_);
    scratch_.setProviderName(QStringLiteral("DtsPTemporal"));
    scratch_.setRemoteServer(&connection_);

    // The screen structure holds plain pointers to the fixture's members and owns none of them. It
    // must be filled before startUp(), which hands it to apply().
    screen_.navigator = navigator_;
    screen_.dataSource = &dtsFrm_;
    screen_.mainDataSet = &main_;
    screen_.qbe = qbe_;
    screen_.printControls = {report_};
    screen_.printActions = {&preview_};
    screen_.recordView = recordView_;
    screen_.logList = &logList_;
    screen_.groupDeleteMenu = &deleteMenu_;
    screen_.groupDeleteRecord = &deleteRecord_;
    screen_.groupDeleteGeneral = &deleteGeneral_;
    screen_.groupUpdateMenu = &updateMenu_;
    screen_.groupUpdateRecord = &updateRecord_;
    screen_.groupUpdateGeneral = &updateGeneral_;
    screen_.enginePanel = pnlMotor_;
    screen_.infoBde = &infoBde_;

    // The company selector works on the same main dataset, navigator and grid as the screen above,
    // so a company change acts on the rights that the start has already applied.
    companyScreen_.selector = selector_;
    companyScreen_.connection = &connection_;
    companyScreen_.qbe = qbe_;
    companyScreen_.companyDataSet = &company_;
    companyScreen_.scratchDataSet = &scratch_;
    companyScreen_.mainDataSet = &main_;
    companyScreen_.navigator = navigator_;
    companyScreen_.grid = grid_;
    companyScreen_.statusBar = status_;
    companyScreen_.digiflagsItem = &digiflags_;
  }
  void TearDown() override {
    // Without a server the test was skipped or failed early, and there is nothing to close.
    if (!server_) return;
    // These rights are shared by the whole process. Left alone, one user's rights would still be
    // in force when the next test begins.
    masterFormRights() = MasterFormRights{};
    // The order runs from user to provider: the dataset closes while its connection is up, and the
    // connection while the server still answers.
    main_.close();
    connection_.close();
    server_->shutdown();
    server::setLogEnabled(true);
  }

  // The session of a demo user as the shell passes it; the permission string's company is 1.
  void as(const char* user, const char* type) {
    session_.userCodeAsPassed = QString::fromLatin1(user);
    // For CNOMINA of type C this gives 1CNNNNNNNNN. With all nine flags at N, a right that appears
    // after the login cannot have come from the text passed in.
    session_.permissionString = QStringLiteral("1") + QString::fromLatin1(type) + QStringLiteral("NNNNNNNNN");
  }
  // The whole start up to the companies; answers whether the user has companies.
  bool startUp(SessionStart& start) {
    // The steps build on each other: prepare() reads the permission string, login() fetches the
    // server's answer, and evaluateAccess() judges it.
    start.prepare(&main_, pnlUsuario_, nullptr);
    start.login();
    // On denial the rights are never applied to the screen. False can therefore mean no access or
    // no companies, and a test that cares has to look at the dialog as well.
    if (!start.evaluateAccess(QStringLiteral("Solicitud de Carné"))) return false;
    return start.apply(screen_, form_);
  }
  bool visible(NavigateBtn b) const { return navigator_->visibleButtons().count(b) > 0; }

  // Members are destroyed in reverse order, so the server goes before the directory it works in.
  // For the same reason the connection stands before the datasets that use it.
  QTemporaryDir dir_;
  std::unique_ptr<server::AppServer> server_;
  QString engine_;
  SessionValues session_;
  data::SDCOMConnection connection_;
  // Message boxes are answered from a script instead of waiting for a person. A test sets the
  // answer beforehand and reads what was shown from requests().
  ui::ScopedScriptedDialogs dialogs_;
  data::SClientDataSet main_{QStringLiteral("QryBiEmple")};
  data::SClientDataSet sub_{QStringLiteral("QrySub")};
  data::SClientDataSet company_{QStringLiteral("CdsGnEmpre")};
  data::SClientDataSet scratch_{QStringLiteral("CdsTemporal")};
  data::SDataSource dtsFrm_;
  data::SDataSource subSource_;
  // The parent of the widgets below, directly or through one another, and so their owner: the raw
  // pointers are never deleted by hand. It is declared after the data sources so that the bound
  // controls are gone before them.
  QWidget form_;
  ui::TZNavegador* navigator_ = new ui::TZNavegador(&form_);
  ui::TZentioDBgrid* grid_ = new ui::TZentioDBgrid(&form_);
  qbe::TZSDBQbe* qbe_ = new qbe::TZSDBQbe(&form_);
  ui::TZsCmbCodigo* selector_ = new ui::TZsCmbCodigo(&form_);
  QWidget* report_ = new QWidget(&form_);
  QWidget* recordView_ = new QWidget(&form_);
  // Initialisers run in declaration order, so recordView_, inner_ and subNavigator_ must stay in
  // this sequence, each being the parent of the next.
  QWidget* inner_ = new QWidget(recordView_);
  ui::TZNavegador* subNavigator_ = new ui::TZNavegador(inner_);
  QLabel* pnlMotor_ = new QLabel(&form_);
  QLabel* pnlUsuario_ = new QLabel(&form_);
  QWidget* status_ = new QWidget(&form_);
  QAction preview_{QStringLiteral("Presentacion Preliminar")};
  QAction deleteMenu_{QStringLiteral("Borrado en Grupo")};
  QAction deleteRecord_{QStringLiteral("Log Registro")};
  QAction deleteGeneral_{QStringLiteral("Log General")};
  QAction updateMenu_{QStringLiteral("Actualizacion en Grupo")};
  QAction updateRecord_{QStringLiteral("Log Registro")};
  QAction updateGeneral_{QStringLiteral("Log General")};
  QAction infoBde_;
  QAction digiflags_{QStringLiteral("Digi&Flags")};
  data::TZDatasetLogList logList_{nullptr, QString()};
  SessionScreen screen_;
  CompanyScreen companyScreen_;
};

TEST_P(SessionStartTest, LoginRequestCarriesTheSession) {
  as("CNOMINA", "C");
  SessionStart start(session_, connection_);
  // Must run before the request is built. User type C and company 1 reach the session only through
  // the permission string, which is parsed here. No login takes place in this test.
  start.prepare(&main_, pnlUsuario_, nullptr);
  const db::Variant request = loginRequest(session_);
  ASSERT_EQ(request.count(), 8);
  EXPECT_EQ(request.at(0).toString(), QStringLiteral("SHELL-1"));
  EXPECT_EQ(request.at(1).toString(), QStringLiteral("CNOMINA"));
  EXPECT_EQ(request.at(2).toString(), demoPassword());
  EXPECT_EQ(request.at(3).toString(), QStringLiteral("C"));
  EXPECT_EQ(request.at(4).toInt64(), 1);
  EXPECT_EQ(request.at(5).toString(), QStringLiteral("ZNmVorel"));
  EXPECT_EQ(request.at(6).toString(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(request.at(7).toString(), QStringLiteral("DCOM"));
  EXPECT_TRUE(pnlUsuario_->text().endsWith(QStringLiteral(":CNOMINA")));
  // The start works on the caller's session and not on a copy: the company from the permission
  // string is visible here.
  EXPECT_EQ(session_.defaultCompany, QStringLiteral("1"));
}

// The string passed in holds only N, the one found afterwards has its first five flags at S. The
// server's answer has replaced it and the screen follows the new one.
TEST_P(SessionStartTest, OrdinaryUserGetsTheRightsOfTheServersString) {
  as("CNOMINA", "C");
  SessionStart start(session_, connection_);
  ASSERT_TRUE(startUp(start));
  EXPECT_EQ(start.answer().engine, engine_);
  EXPECT_EQ(session_.permissionString, QStringLiteral("1CSSSSSNNNN"));
  EXPECT_TRUE(visible(NavigateBtn::nbEdit));
  EXPECT_TRUE(visible(NavigateBtn::nbInsert));
  EXPECT_TRUE(visible(NavigateBtn::nbDelete));
  EXPECT_TRUE(visible(NavigateBtn::nbPost));
  EXPECT_TRUE(report_->isEnabled());
  // The last four flags are N, so both group menus disappear as a whole.
  EXPECT_FALSE(deleteMenu_.isVisible());
  EXPECT_FALSE(updateMenu_.isVisible());
  EXPECT_FALSE(main_.readOnly());
  EXPECT_EQ(masterFormRights().edit, QStringLiteral("S"));
  EXPECT_EQ(masterFormRights().print, QStringLiteral("S"));
  EXPECT_FALSE(masterFormRights().auditor);
  EXPECT_EQ(start.btnNavigator(), navigator_->visibleButtons());
  // The sub-navigator's dataset names a main table: it is followed by the change log, with the session user.
  ASSERT_TRUE(logList_.Contains(&sub_));
  // The index is only valid because the assertion before it has found the dataset in the list.
  EXPECT_EQ(logList_.Items(logList_.IndexOf(&sub_))->Usuario, QStringLiteral("CNOMINA"));
}

// Parsing type D raises just the first five flags, and the string passed in has N for the four
// group rights. The visible entries therefore do not follow from what the shell passed.
TEST_P(SessionStartTest, MaintenanceUserHasEveryGroupOperation) {
  as("DNOMINA", "D");
  SessionStart start(session_, connection_);
  ASSERT_TRUE(startUp(start));
  EXPECT_EQ(start.rights().userType, QStringLiteral("D"));
  EXPECT_TRUE(deleteMenu_.isVisible());
  EXPECT_TRUE(deleteRecord_.isVisible());
  EXPECT_TRUE(deleteGeneral_.isVisible());
  EXPECT_TRUE(updateMenu_.isVisible());
  EXPECT_TRUE(updateRecord_.isVisible());
  EXPECT_TRUE(updateGeneral_.isVisible());
}

TEST_P(SessionStartTest, AuditorOnlyConsultsAndGetsTheAuditColumns) {
  as("AUDITOR", "A");
  SessionStart start(session_, connection_);
  ASSERT_TRUE(startUp(start));
  // The sub-navigator is checked along with the main one, since a detail record must be no more
  // editable than its master.
  for (NavigateBtn b : {NavigateBtn::nbInsert, NavigateBtn::nbEdit, NavigateBtn::nbDelete, NavigateBtn::nbPost,
                        NavigateBtn::nbCancel}) {
    EXPECT_FALSE(visible(b)) << ui::TZNavegador::buttonName(b).toStdString();
    EXPECT_EQ(subNavigator_->visibleButtons().count(b), 0u);
  }
  EXPECT_TRUE(visible(NavigateBtn::nbFirst));
  // Hiding buttons is not enough. The datasets are read-only too, and automatic editing is off so
  // that typing in a bound control does not start a change.
  EXPECT_TRUE(main_.readOnly());
  EXPECT_TRUE(sub_.readOnly());
  EXPECT_FALSE(dtsFrm_.autoEdit());
  EXPECT_TRUE(report_->isEnabled());
  EXPECT_TRUE(preview_.isEnabled());
  EXPECT_TRUE(masterFormRights().auditor);

  // The derived form shows its own columns; the auditor gets the audit columns after them.
  grid_->setColumns({QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL")});
  // The columns are set after startUp() and before companies(), because companies() is the step
  // that appends the three audit columns to whatever the grid shows by then.
  CompanySelector selector(session_, companyScreen_);
  start.companies(selector, companyScreen_);
  EXPECT_EQ(grid_->columns(),
            (QStringList{QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"), QStringLiteral("ACT_USUA"),
                         QStringLiteral("ACT_HORA"), QStringLiteral("ACT_ESTA")}));
  EXPECT_TRUE(main_.active());
}

TEST_P(SessionStartTest, EnginePanelAndInformationCaption) {
  as("CNOMINA", "C");
  SessionStart start(session_, connection_);
  ASSERT_TRUE(startUp(start));
  const LoginAnswer& a = start.answer();
  // PostgreSQL has a colour of its own, the same number that engineColor() gives for PG. With
  // SQLite the panel keeps the ordinary face colour.
  const ui::ColorCode expected = engine_ == QLatin1String("PG") ? 32768u : ui::colors::clBtnFace;
  EXPECT_EQ(ui::controlColor(*pnlMotor_), expected);
  EXPECT_EQ(infoBde_.text(), QStringLiteral("    Motor :") + engine_ + QStringLiteral("  Base :") + a.databaseName +
                                 QStringLiteral("  Servidor : ") + a.serverName +
                                 QStringLiteral("     Protocolo: DCOM"));
  // The expected caption is built from the same answer, so it would match with blank names as
  // well. These checks make sure that the server really filled them.
  EXPECT_FALSE(a.databaseName.isEmpty());
  EXPECT_FALSE(a.serverVersion.isEmpty());
}

// Plain functions without a server, which also covers engines that the fixture does not start.
TEST(SessionScreenColours, ByEngineAndSpecialMark) {
  EXPECT_EQ(engineColor(QStringLiteral("ORA"), false), 255u);
  EXPECT_EQ(engineColor(QStringLiteral("MSSQL"), false), 16711680u);
  EXPECT_EQ(engineColor(QStringLiteral("PG"), false), 32768u);
  // The special mark takes precedence over the engine: PG gives 32768 without it and 458751 with
  // it.
  EXPECT_EQ(engineColor(QStringLiteral("PG"), true), 458751u);
  LoginAnswer ora;
  ora.engine = QStringLiteral("ORA");
  ora.databaseName = QStringLiteral("PROD");
  ora.serverName = QStringLiteral("srv");
  // For ORA the database name moves to the server's place and the base stays blank. PROD appears
  // after Servidor, and srv is not shown at all.
  EXPECT_EQ(infoBdeCaption(ora, QStringLiteral("TCP")),
            QStringLiteral("    Motor :ORA  Base :  Servidor : PROD     Protocolo: TCP"));
}

TEST_P(SessionStartTest, CompaniesDateFormatAndThreadCount) {
  as("CNOMINA", "C");
  SessionStart start(session_, connection_);
  ASSERT_TRUE(startUp(start));
  // A different format is set first, so that finding dd/MM/yyyy later proves that loading the
  // companies changed it.
  ui::application().setShortDateFormat(QStringLiteral("yyyy-mm-dd"));
  CompanySelector selector(session_, companyScreen_);
  start.companies(selector, companyScreen_);
  EXPECT_EQ(selector_->codigos(), start.answer().companyCodes);
  EXPECT_EQ(selector_->count(), start.answer().companyNames.size());
  // The tests that change company select code 2, so the demo user needs at least two companies.
  EXPECT_GE(selector_->count(), 2);
  EXPECT_EQ(selector_->selectedCodigo(), QStringLiteral("1"));
  EXPECT_EQ(ui::application().shortDateFormat(), QStringLiteral("dd/MM/yyyy"));
  EXPECT_EQ(qbe_->formatoFecha(), QStringLiteral("dd/MM/yyyy"));
  EXPECT_EQ(session_.clientDate, QStringLiteral("01/05/2024"));
  EXPECT_EQ(start.threadCount(), 1);
  // The application's tag carries the number of the current company, here 1. It follows later
  // changes of company.
  EXPECT_EQ(ui::application().tag(), 1);
  // The initial query is the empty one of the company, and the program has digital flags.
  EXPECT_TRUE(main_.active());
  EXPECT_TRUE(main_.isEmpty());
  EXPECT_TRUE(digiflags_.isEnabled());
  EXPECT_TRUE(selector.digiflags().contains(QStringLiteral("Z0000017")));
  EXPECT_EQ(company_.fieldByName(QStringLiteral("COD_EMPR")).asInteger(), 1);
}

TEST_P(SessionStartTest, WrongPasswordIsDeniedWithTheServersMessage) {
  as("CNOMINA", "C");
  session_.passwordAsPassed = QStringLiteral("not-the-password");
  SessionStart start(session_, connection_);
  // The answer must be in place before the start, because the denial dialog appears while
  // startUp() is running.
  dialogs_->answerButton(ui::Button::Ok);
  EXPECT_FALSE(startUp(start));
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_EQ(dialogs_->requests()[0].text, QStringLiteral("ZentiO\r") + start.answer().message);
  EXPECT_EQ(dialogs_->requests()[0].icon, ui::MessageIcon::Error);
  EXPECT_EQ(dialogs_->requests()[0].caption, QStringLiteral("Solicitud de Carné"));
  // An empty message would also satisfy the comparison above, so the server's text is checked
  // separately.
  EXPECT_FALSE(start.answer().message.isEmpty());
  // The start stopped before apply(), so no right was granted.
  EXPECT_EQ(masterFormRights().edit, QStringLiteral("N"));
}

TEST_P(SessionStartTest, AnonymousLoginEnds) {
  // The user code is left unset by not calling as(). The string 1C is still valid, with all flags
  // read as N, so prepare() passes and the start ends later with a fixed text instead of a server
  // message.
  session_.permissionString = QStringLiteral("1C");
  SessionStart start(session_, connection_);
  dialogs_->answerButton(ui::Button::Ok);
  EXPECT_FALSE(startUp(start));
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_EQ(dialogs_->requests()[0].text, QStringLiteral("ZentiO\rNo Existe Usuario de Conexión a ZentiO!!"));
  EXPECT_EQ(dialogs_->requests()[0].icon, ui::MessageIcon::Error);
}

TEST_P(SessionStartTest, InvalidTypeStopsBeforeConnecting) {
  session_.userCodeAsPassed = QStringLiteral("CNOMINA");
  // Without a type letter prepare() throws while reading the string, before login() could open the
  // connection.
  session_.permissionString = QStringLiteral("1X");
  SessionStart start(session_, connection_);
  EXPECT_THROW(start.prepare(&main_, nullptr, nullptr), Exception);
  EXPECT_FALSE(connection_.connected());
}

TEST_P(SessionStartTest, ASessionTheNextServerCannotTakeOverLogsInAgainInTheSameCompany) {
  // A second server over a database of its own: it has the same users but has never heard of the session.
  QTemporaryDir otherDir;
  ASSERT_TRUE(otherDir.isValid());
  QString why;
  std::unique_ptr<server::AppServer> other =
      server::testing::startDemoServer(GetParam(), otherDir, demoPassword(), &why);
  ASSERT_TRUE(other) << why.toStdString();
  // The second endpoint is appended after a comma, giving two servers in order of preference. It
  // has to be there before the start reads the session.
  session_.computerName += QStringLiteral(",127.0.0.1:%1").arg(other->port());
  as("CNOMINA", "C");
  SessionStart start(session_, connection_);
  ASSERT_TRUE(startUp(start));
  CompanySelector selector(session_, companyScreen_);
  start.companies(selector, companyScreen_);
  // Company 2 differs from the 1 in the permission string. Only so can the last check tell the
  // screen's current company from the one of the first login.
  selector_->setCurrentIndex(selector_->indexOfCodigo(QStringLiteral("2")));
  selector.cmbEmpresaChange();
  ASSERT_EQ(session_.companyCode, QStringLiteral("2"));

  // The first server goes away while the connection still points at it. Reopening the dataset has
  // to move to the second endpoint and log in there before the query can run.
  server_->shutdown();
  main_.close();
  EXPECT_NO_THROW(main_.open());
  EXPECT_EQ(connection_.currentEndpoint(), QStringLiteral("127.0.0.1:%1").arg(other->port()));
  // The new login chose the company the screen works in.
  const server::QueryResult sessions = other->database().acquire()->query(
      QStringLiteral("SELECT COD_EMPR FROM ZN_SESION WHERE COD_USUA = 'CNOMINA' AND AUT_ENTI = 1"));
  ASSERT_EQ(sessions.rows.size(), 1u);
  // A login that merely repeated the original values would have left company 1 here.
  EXPECT_EQ(sessions.rows.front().front().toInt(), 2);
  main_.close();
  connection_.close();
  // TearDown() knows only the first server, so this one is shut down here, after the connection to
  // it has been closed.
  other->shutdown();
}

TEST_P(SessionStartTest, CompanyZeroHidesInsertUntilARealCompany) {
  as("CNOMINA", "C");
  SessionStart start(session_, connection_);
  ASSERT_TRUE(startUp(start));
  CompanySelector selector(session_, companyScreen_);
  start.companies(selector, companyScreen_);
  EXPECT_EQ(ui::controlColor(*status_), ui::colors::clBtnFace);

  // The name comes first and the code second. The demo user is not given company 0 by the server,
  // so the test adds it.
  selector_->addCodigo(QStringLiteral("Todas"), QStringLiteral("0"));
  selector_->setCurrentIndex(selector_->indexOfCodigo(QStringLiteral("0")));
  selector.cmbEmpresaChange();
  EXPECT_FALSE(visible(NavigateBtn::nbInsert));
  EXPECT_EQ(ui::application().tag(), 0);
  EXPECT_EQ(selector.baseStatement().trimmed(), main_.commandText().trimmed());
  // Company 0 gets a statement whose condition is never true, so the dataset opens without rows.
  EXPECT_TRUE(main_.commandText().contains(QStringLiteral("1=0")));

  // Choosing a real company must bring the insert button back, which means that hiding it for
  // company 0 did not take the right itself away.
  selector_->setCurrentIndex(selector_->indexOfCodigo(QStringLiteral("2")));
  selector.cmbEmpresaChange();
  EXPECT_TRUE(visible(NavigateBtn::nbInsert));
  EXPECT_EQ(ui::application().tag(), 2);
  EXPECT_EQ(session_.companyCode, QStringLiteral("2"));
  // The status bar had the face colour while the default company 1 was selected. Working in
  // another company, here 2, changes it.
  EXPECT_EQ(ui::controlColor(*status_), ui::colors::clInfoBk);
  EXPECT_TRUE(main_.commandText().contains(QStringLiteral("COD_EMPR = 2")));
}

TEST_P(SessionStartTest, PresetFilterThatFindsNothingFillsANewRecord) {
  as("CNOMINA", "C");
  session_.presetFilter = QStringLiteral("AND COD_EMPL = 123 AND UPPER(NOM_EMPL) = UPPER('ANA')");
  // The shell opens the screen on values of the main dataset's columns, which the dataset knows before the start.
  main_.fieldDefs() = {{QStringLiteral("COD_EMPL"), db::FieldType::Float},
                       {QStringLiteral("NOM_EMPL"), db::FieldType::String, 40}};
  SessionStart start(session_, connection_);
  ASSERT_TRUE(startUp(start));
  // The mark is set only because COD_EMPL and NOM_EMPL are already among the field definitions.
  ASSERT_TRUE(start.presetFilterMark());
  CompanySelector selector(session_, companyScreen_);
  start.companies(selector, companyScreen_);
  // The filter serves the initial query once. With the mark cleared, later queries are not
  // narrowed by it.
  EXPECT_FALSE(start.presetFilterMark());
  EXPECT_TRUE(main_.commandText().contains(QStringLiteral("COD_EMPR = 1")));
  EXPECT_TRUE(main_.commandText().contains(QStringLiteral("AND UPPER(NOM_EMPL) = UPPER('ANA')")));
  // No row matches employee 123 with that name, so the dataset goes into insert state and the
  // filter's values become the field values of the new record.
  ASSERT_EQ(main_.state(), db::DataSetState::Insert);
  EXPECT_EQ(main_.fieldByName(QStringLiteral("COD_EMPL")).asFloat(), 123.0);
  EXPECT_EQ(main_.fieldByName(QStringLiteral("NOM_EMPL")).asString(), QStringLiteral("ANA"));
  // The unsaved record is dropped before TearDown() closes the dataset.
  main_.cancel();
}

// The same filter situation with a read-only dataset. An attempt to insert would be out of place
// here, so the dataset must simply stay open, empty and in browse state.
TEST_P(SessionStartTest, PresetFilterThatFindsNothingOffersNoRecordToAnAuditor) {
  as("AUDITOR", "A");
  session_.presetFilter = QStringLiteral("AND COD_EMPL = 123");
  main_.fieldDefs() = {{QStringLiteral("COD_EMPL"), db::FieldType::Float}};
  SessionStart start(session_, connection_);
  ASSERT_TRUE(startUp(start));
  CompanySelector selector(session_, companyScreen_);
  EXPECT_NO_THROW(start.companies(selector, companyScreen_));
  EXPECT_EQ(main_.state(), db::DataSetState::Browse);
  EXPECT_TRUE(main_.isEmpty());
}

// Every TEST_P of the fixture runs once for each engine. The names returned below become part of
// the test names and tell the two runs apart.
INSTANTIATE_TEST_SUITE_P(Engines, SessionStartTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                           return row.param == TestEngine::Sqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
}  // namespace zentio::framework
