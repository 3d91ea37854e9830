// The master form started end to end: given the session values and a main dataset over the card requests, shown
// offscreen against the real server with the demo data, on both engines, it connects, logs in, takes the user's
// rights, fills the company selector and runs the initial query; an auditor only consults and sees the audit
// columns; a refused login shows the server's message and opens nothing.

#include "framework/tfrmformamaestro.h"

#include "language/lirex_test_endpoint.h"

#include "data/sclientdataset.h"
#include "demo/demo_data.h"
#include "engines/log.h"
#include "framework/company_selector.h"
#include "framework/master_form_rights.h"
#include "framework/session_start.h"
#include "language/component_texts.h"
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

#include <QCoreApplication>
#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

using server::testing::TestEngine;
using ui::NavigateBtn;

using server::testing::demoPassword;

// Each test gets its own demo server in its own temporary folder and runs once for each engine.
// SetUp fills only the session; a test then calls formFor, which wires the form to the dataset,
// and show(), which runs the whole start-up before it returns.
class MasterFormStartUpTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
    // An engine that cannot be started skips the test with its reason instead of failing it.
    if (!server_) GTEST_SKIP() << why.toStdString();
    session_.protocol = QStringLiteral("DCOM");
    session_.connectionIdentity = QStringLiteral("SHELL-1");
    session_.computerName = QStringLiteral("127.0.0.1:%1").arg(server_->port());
    session_.passwordAsPassed = demoPassword();
    session_.programName = QStringLiteral("ZNmVorel");
    session_.clientIpAddress = QStringLiteral("127.0.0.1");
    session_.clientDate = QStringLiteral("2024-05-01");
    session_.appServerClassId = QString::fromLatin1(server::kServerClassId);
    session_.appServerProgId = QString::fromLatin1(server::kServerProgId);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when there is no server and no form to take down.
    if (!server_) return;
    // The form goes first, while the dataset and the server it works with still exist.
    form_.reset();
    // The rights are one object shared by the whole process; without this reset the next test
    // would begin with the rights of this user.
    masterFormRights() = MasterFormRights{};
    main_.close();
    server_->shutdown();
    server::setLogEnabled(true);
  }

  // A master form over the card requests, with the session of a demo user; the permission string's company is 1.
  TfrmFormaMaestro& formFor(const char* user, const char* type) {
    session_.userCodeAsPassed = QString::fromLatin1(user);
    // For type C the string is 1CNNNNNNNNN. The N letters do not settle the outcome: CNOMINA
    // passes them and still ends up with insert, edit and delete.
    session_.permissionString = QStringLiteral("1") + QString::fromLatin1(type) + QStringLiteral("NNNNNNNNN");
    form_ = std::make_unique<TfrmFormaMaestro>();
    form_->setWindowTitle(QStringLiteral("Solicitud de Carné"));
    main_.setProviderName(QStringLiteral("DtsPTemporal"));
    main_.setRemoteServer(&form_->DCOMCnction);
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
    main_.setSMainTable(QStringLiteral("NM_VOREL"));
    form_->DBQbe1->setDataset(&main_);
    form_->dtsFrm.setDataSet(&main_);
    // The session values are copied in last and before show(), so a test that needs other values,
    // such as a wrong password, must change session_ before it calls formFor.
    form_->setSessionValues(session_);
    return *form_;
  }
  bool visible(NavigateBtn b) const { return form_->ZNvgdrFrm->visibleButtons().count(b) > 0; }

  QTemporaryDir dir_;
  std::unique_ptr<server::AppServer> server_;
  SessionValues session_;
  ui::ScopedScriptedDialogs dialogs_;
  // Declared before form_, so it outlives the form even if TearDown returns early.
  data::SClientDataSet main_{QStringLiteral("QryNmVorel")};
  std::unique_ptr<TfrmFormaMaestro> form_;
};

TEST_P(MasterFormStartUpTest, OrdinaryUserStartsConnectedWithRightsCompaniesAndTheInitialQuery) {
  TfrmFormaMaestro& form = formFor("CNOMINA", "C");
  form.show();
  // Later checks read what start-up leaves behind, so a form that did not start ends the test
  // here.
  ASSERT_TRUE(form.started());
  // A normal start shows no message at all; an unexpected error box would appear in this list.
  EXPECT_TRUE(dialogs_->requests().empty());
  EXPECT_TRUE(form.DCOMCnction.connected());
  ASSERT_NE(form.sessionStart(), nullptr);
  EXPECT_FALSE(form.sessionStart()->answer().denied);
  EXPECT_EQ(form.sessionUser(), QStringLiteral("CNOMINA"));
  EXPECT_EQ(form.sessionValues().sessionUser, QStringLiteral("CNOMINA"));
  EXPECT_TRUE(form.pnlUsuario->text().endsWith(QStringLiteral(":CNOMINA")));
  EXPECT_EQ(form.pnlPrograma->text(), QStringLiteral("ZNmVorel"));
  EXPECT_FALSE(form.InfoBde->text().isEmpty());

  EXPECT_TRUE(visible(NavigateBtn::nbInsert));
  EXPECT_TRUE(visible(NavigateBtn::nbEdit));
  EXPECT_TRUE(visible(NavigateBtn::nbDelete));
  EXPECT_EQ(masterFormRights().insert, QStringLiteral("S"));
  EXPECT_FALSE(masterFormRights().auditor);

  // The selector must hold the codes of the login answer in the same order, since its positions
  // are later turned back into codes.
  EXPECT_EQ(form.cmbEmpresa->codigos(), form.sessionStart()->answer().companyCodes);
  EXPECT_GE(form.cmbEmpresa->count(), 2);
  EXPECT_EQ(form.cmbEmpresa->selectedCodigo(), QStringLiteral("1"));
  // The application's tag carries the current company as a number, beside the text code in the
  // session values.
  EXPECT_EQ(ui::application().tag(), 1);
  EXPECT_EQ(form.sessionValues().companyCode, QStringLiteral("1"));
  EXPECT_TRUE(main_.active());
  // The command text was set without any condition, so the company filter was added during
  // start-up.
  EXPECT_TRUE(main_.commandText().contains(QStringLiteral("COD_EMPR = 1")));
  // The change log follows the main dataset for the session user.
  EXPECT_EQ(form.ZDtstLgFrm->Usuario, QStringLiteral("CNOMINA"));
  EXPECT_FALSE(form.columnJumpItems().isEmpty());
}

TEST_P(MasterFormStartUpTest, ChoosingAnotherCompanyChangesTheSessionCompany) {
  TfrmFormaMaestro& form = formFor("CNOMINA", "C");
  form.show();
  ASSERT_TRUE(form.started());
  const int second = form.cmbEmpresa->indexOfCodigo(QStringLiteral("2"));
  // A code that is not in the list gives a negative index, which must not reach setCurrentIndex.
  ASSERT_GE(second, 0);
  form.cmbEmpresa->setCurrentIndex(second);
  // Changing the index from code does not emit activated, which Qt keeps for a choice by the user.
  // The test emits it by hand to run the company change.
  emit form.cmbEmpresa->activated(second);
  EXPECT_EQ(ui::application().tag(), 2);
  EXPECT_EQ(form.sessionValues().companyCode, QStringLiteral("2"));
  EXPECT_TRUE(main_.commandText().contains(QStringLiteral("COD_EMPR = 2")));
}

TEST_P(MasterFormStartUpTest, TheStatusBarShowsTheCompanyInitialsAndItsColoursFromTheStart) {
  TfrmFormaMaestro& form = formFor("CNOMINA", "C");
  form.show();
  ASSERT_TRUE(form.started());
  EXPECT_EQ(form.dbtEmpresa->text().trimmed(), QStringLiteral("ZCOL"));
  // The names serve only the trace, so that a failure inside the loops tells which panel has the
  // wrong colour.
  const std::pair<const char*, QWidget*> panels[] = {{"Panel4", form.Panel4},
                                                     {"PD", form.PD},
                                                     {"pnlUsuario", form.pnlUsuario},
                                                     {"pnlPrograma", form.pnlPrograma},
                                                     {"pnlEmpresa", form.pnlEmpresa}};
  // Company 1 is the user's default: every panel takes the button face; another company, the info background.
  for (const auto& [name, panel] : panels) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ui::controlColor(*panel), ui::colors::clBtnFace);
  }
  const int second = form.cmbEmpresa->indexOfCodigo(QStringLiteral("2"));
  // Here too the index is set first and the signal emitted after it, so a handler that reads the
  // selector finds the new company.
  form.cmbEmpresa->setCurrentIndex(second);
  emit form.cmbEmpresa->activated(second);
  EXPECT_EQ(form.dbtEmpresa->text().trimmed(), QStringLiteral("ZPER"));
  for (const auto& [name, panel] : panels) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ui::controlColor(*panel), ui::colors::clInfoBk);
  }
}

TEST_P(MasterFormStartUpTest, TheCompanysLanguageTranslatesTheFormAndTheDataModulesAfterEachChange) {
  // Company 2 speaks language 2, whose definitions the translation service of GN_WEBSE hands out.
  language::testing::LirexTestEndpoint endpoint;
  ASSERT_TRUE(endpoint.listening());
  // The definitions hold two pairs, Usuario to User and Nombre to Name: the first is looked for on
  // a label of the form, the second on a dataset field in a data module.
  endpoint.define(QStringLiteral("2"), QStringLiteral("ZNmVorel"),
                  {QStringLiteral("{\"texto\": {\"traducciones\": [{\"original\": \"Usuario\", \"traducido\": "
                                  "\"User\"}, {\"original\": \"Nombre\", \"traducido\": \"Name\"}]}}"),
                   0});
  {
    // The block ends the use of this database handle before the form starts its own work with the
    // server.
    auto db = server_->database().acquire();
    // Only company 2 changes language. Company 1 stays as the demo data has it, which is why
    // start-up must make no request.
    db->execute(QStringLiteral("UPDATE GN_EMPRE SET COD_LANG = 2 WHERE COD_EMPR = 2"));
    // With the table emptied first, the test endpoint is the only service the form can find.
    db->execute(QStringLiteral("DELETE FROM GN_WEBSE"));
    db->execute(QStringLiteral("INSERT INTO GN_WEBSE (TIP_SERV, WES_URLU, DES_SERV) VALUES ('EML', :U, 'Traductor')"),
                {server::Param{QStringLiteral("U"), db::Variant(endpoint.url()), db::FieldType::Unknown}});
  }
  // A data module of the application with a dataset whose label the definitions know.
  db::DataSet requests(QStringLiteral("QryNmVorel"));
  requests.addField(QStringLiteral("NOM_EMPL"), db::FieldType::String, 60).setDisplayLabel(QStringLiteral("Nombre"));
  // As a child of the application object the module can be reached from outside the form, which is
  // how the translation gets to datasets the form does not own.
  auto* dataModule = new QObject(QCoreApplication::instance());
  dataModule->setObjectName(QStringLiteral("DtmPrueba"));
  language::addDataSetComponent(dataModule, QStringLiteral("QryNmVorel"), &requests);
  // Deletes the module when the test ends. It is declared after requests, so the module goes
  // before the dataset registered in it.
  const std::unique_ptr<QObject> removeModule(dataModule);

  TfrmFormaMaestro& form = formFor("CNOMINA", "C");
  // Checked before show(), because the registration belongs to the constructor and not to
  // start-up.
  EXPECT_NE(form.ZLngDefiZentio(), nullptr) << "the form registers the language definitions when it is created";
  form.show();
  ASSERT_TRUE(form.started());
  QLabel* userLabel = nullptr;
  // The label is found by its Spanish text while that still stands. The pointer is kept, since
  // after the change a search for Usuario would find nothing.
  for (QLabel* label : form.pnlAuditor->findChildren<QLabel*>())
    if (label->text() == QLatin1String("Usuario")) userLabel = label;
  ASSERT_NE(userLabel, nullptr);
  // Company 1 keeps the built-in Spanish.
  EXPECT_EQ(userLabel->text(), QStringLiteral("Usuario"));
  // An empty list proves that no translation was asked for, which the unchanged label alone would
  // not show.
  EXPECT_TRUE(endpoint.requests().empty());

  const int second = form.cmbEmpresa->indexOfCodigo(QStringLiteral("2"));
  form.cmbEmpresa->setCurrentIndex(second);
  emit form.cmbEmpresa->activated(second);
  ASSERT_FALSE(endpoint.requests().empty()) << "the company change did not ask for the language";
  // The last request is the one the company change caused; its LangId is the COD_LANG written for
  // company 2 above.
  EXPECT_EQ(endpoint.requests().back().members.at(QStringLiteral("LangId")), QStringLiteral("2"));
  EXPECT_EQ(userLabel->text(), QStringLiteral("User"));
  EXPECT_EQ(requests.fieldByName(QStringLiteral("NOM_EMPL")).displayLabel(), QStringLiteral("Name"));
  // The helper dataset must be closed again once the language change is done.
  EXPECT_FALSE(form.CdsTemporal.active());
}

TEST_P(MasterFormStartUpTest, AuditorOnlyConsultsAndSeesTheAuditColumns) {
  TfrmFormaMaestro& form = formFor("AUDITOR", "A");
  form.show();
  ASSERT_TRUE(form.started());
  EXPECT_TRUE(dialogs_->requests().empty());
  for (NavigateBtn b : {NavigateBtn::nbInsert, NavigateBtn::nbEdit, NavigateBtn::nbDelete}) {
    EXPECT_FALSE(visible(b)) << ui::TZNavegador::buttonName(b).toStdString();
  }
  // Moving through the records is still offered, so the missing buttons above are not simply an
  // empty navigator.
  EXPECT_TRUE(visible(NavigateBtn::nbFirst));
  EXPECT_TRUE(masterFormRights().auditor);
  // Hiding the buttons is not enough, since keys and code can also edit; the dataset itself has to
  // refuse changes.
  EXPECT_TRUE(main_.readOnly());
  EXPECT_TRUE(main_.active());
  const QStringList columns = form.DBGFrm->columns();
  // Column names are compared without regard to case, because the engines may report them
  // differently.
  for (const char* audit : {"ACT_USUA", "ACT_HORA", "ACT_ESTA"}) {
    EXPECT_TRUE(columns.contains(QString::fromLatin1(audit), Qt::CaseInsensitive)) << audit;
  }
}

TEST_P(MasterFormStartUpTest, RefusedLoginShowsTheServersMessageAndOpensNothing) {
  // This comes before formFor, which copies the session into the form; a change made afterwards
  // would not reach the login.
  session_.passwordAsPassed = QStringLiteral("not-the-password");
  TfrmFormaMaestro& form = formFor("CNOMINA", "C");
  // The message opens inside show(), so its answer has to be queued first.
  dialogs_->answerButton(ui::Button::Ok);
  form.show();
  // A refused login still leaves the session start object behind, and the checks below read the
  // server's answer from it.
  ASSERT_NE(form.sessionStart(), nullptr);
  ASSERT_TRUE(form.sessionStart()->answer().denied);
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  // The box shows the product name, a carriage return and then the server's message unchanged. The
  // emptiness check further down keeps this from passing on the prefix alone.
  EXPECT_EQ(dialogs_->requests()[0].text, QStringLiteral("ZentiO\r") + form.sessionStart()->answer().message);
  EXPECT_EQ(dialogs_->requests()[0].caption, QStringLiteral("Solicitud de Carné"));
  EXPECT_FALSE(form.sessionStart()->answer().message.isEmpty());
  EXPECT_FALSE(main_.active());
  EXPECT_EQ(form.cmbEmpresa->count(), 0);
  // No rights were taken, so insert still has the value N of a fresh rights object.
  EXPECT_EQ(masterFormRights().insert, QStringLiteral("N"));
}

// The generator turns the parameter into the end of the test's name, so a failure shows which
// engine it came from.
INSTANTIATE_TEST_SUITE_P(Engines, MasterFormStartUpTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                           return row.param == TestEngine::Sqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
}  // namespace zentio::framework
