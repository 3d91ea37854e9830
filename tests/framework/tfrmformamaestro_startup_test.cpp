// The master form started end to end: given the session values and a main dataset over the card requests, shown
// offscreen against the real server with the demo data, on both engines, it connects, logs in, takes the user's
// rights, fills the company selector and runs the initial query; an auditor only consults and sees the audit
// columns; a refused login shows the server's message and opens nothing.

#include "framework/tfrmformamaestro.h"

#include "core/log.h"
#include "data/sclientdataset.h"
#include "demo/demo_data.h"
#include "framework/company_selector.h"
#include "framework/master_form_rights.h"
#include "framework/session_start.h"
#include "qbe/tzsdbqbe.h"
#include "rpc/app_server.h"
#include "server/core/test_databases.h"
#include "server/rpc/demo_server.h"
#include "ui/application.h"
#include "ui/scripted_dialogs.h"
#include "ui/tzentiodbgrid.h"
#include "ui/tznavegador.h"
#include "ui/tzscmbcodigo.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

using server::testing::TestEngine;
using ui::NavigateBtn;

const QString& demoPassword() {
  static const QString password = QStringLiteral("f-%1").arg(QRandomGenerator::system()->generate64(), 0, 16);
  return password;
}

class MasterFormStartUpTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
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
    if (!server_) return;
    form_.reset();
    masterFormRights() = MasterFormRights{};
    main_.close();
    server_->shutdown();
    server::setLogEnabled(true);
  }

  // A master form over the card requests, with the session of a demo user; the permission string's company is 1.
  TfrmFormaMaestro& formFor(const char* user, const char* type) {
    session_.userCodeAsPassed = QString::fromLatin1(user);
    session_.permissionString = QStringLiteral("1") + QString::fromLatin1(type) + QStringLiteral("NNNNNNNNN");
    form_ = std::make_unique<TfrmFormaMaestro>();
    form_->setWindowTitle(QStringLiteral("Solicitud de Carné"));
    main_.setProviderName(QStringLiteral("DtsPTemporal"));
    main_.setRemoteServer(&form_->DCOMCnction);
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
    main_.setSMainTable(QStringLiteral("NM_VOREL"));
    form_->DBQbe1->setDataset(&main_);
    form_->dtsFrm.setDataSet(&main_);
    form_->setSessionValues(session_);
    return *form_;
  }
  bool visible(NavigateBtn b) const { return form_->ZNvgdrFrm->visibleButtons().count(b) > 0; }

  QTemporaryDir dir_;
  std::unique_ptr<server::AppServer> server_;
  SessionValues session_;
  ui::ScopedScriptedDialogs dialogs_;
  data::SClientDataSet main_{QStringLiteral("QryNmVorel")};
  std::unique_ptr<TfrmFormaMaestro> form_;
};

TEST_P(MasterFormStartUpTest, OrdinaryUserStartsConnectedWithRightsCompaniesAndTheInitialQuery) {
  TfrmFormaMaestro& form = formFor("CNOMINA", "C");
  form.show();
  ASSERT_TRUE(form.started());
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

  EXPECT_EQ(form.cmbEmpresa->codigos(), form.sessionStart()->answer().companyCodes);
  EXPECT_GE(form.cmbEmpresa->count(), 2);
  EXPECT_EQ(form.cmbEmpresa->selectedCodigo(), QStringLiteral("1"));
  EXPECT_EQ(ui::application().tag(), 1);
  EXPECT_EQ(form.sessionValues().companyCode, QStringLiteral("1"));
  EXPECT_TRUE(main_.active());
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
  ASSERT_GE(second, 0);
  form.cmbEmpresa->setCurrentIndex(second);
  emit form.cmbEmpresa->activated(second);
  EXPECT_EQ(ui::application().tag(), 2);
  EXPECT_EQ(form.sessionValues().companyCode, QStringLiteral("2"));
  EXPECT_TRUE(main_.commandText().contains(QStringLiteral("COD_EMPR = 2")));
}

TEST_P(MasterFormStartUpTest, AuditorOnlyConsultsAndSeesTheAuditColumns) {
  TfrmFormaMaestro& form = formFor("AUDITOR", "A");
  form.show();
  ASSERT_TRUE(form.started());
  EXPECT_TRUE(dialogs_->requests().empty());
  for (NavigateBtn b : {NavigateBtn::nbInsert, NavigateBtn::nbEdit, NavigateBtn::nbDelete}) {
    EXPECT_FALSE(visible(b)) << ui::TZNavegador::buttonName(b).toStdString();
  }
  EXPECT_TRUE(visible(NavigateBtn::nbFirst));
  EXPECT_TRUE(masterFormRights().auditor);
  EXPECT_TRUE(main_.readOnly());
  EXPECT_TRUE(main_.active());
  const QStringList columns = form.DBGFrm->columns();
  for (const char* audit : {"ACT_USUA", "ACT_HORA", "ACT_ESTA"}) {
    EXPECT_TRUE(columns.contains(QString::fromLatin1(audit), Qt::CaseInsensitive)) << audit;
  }
}

TEST_P(MasterFormStartUpTest, RefusedLoginShowsTheServersMessageAndOpensNothing) {
  session_.passwordAsPassed = QStringLiteral("not-the-password");
  TfrmFormaMaestro& form = formFor("CNOMINA", "C");
  dialogs_->answerButton(ui::Button::Ok);
  form.show();
  ASSERT_NE(form.sessionStart(), nullptr);
  ASSERT_TRUE(form.sessionStart()->answer().denied);
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_EQ(dialogs_->requests()[0].text, QStringLiteral("ZentiO\r") + form.sessionStart()->answer().message);
  EXPECT_EQ(dialogs_->requests()[0].caption, QStringLiteral("Solicitud de Carné"));
  EXPECT_FALSE(form.sessionStart()->answer().message.isEmpty());
  EXPECT_FALSE(main_.active());
  EXPECT_EQ(form.cmbEmpresa->count(), 0);
  EXPECT_EQ(masterFormRights().insert, QStringLiteral("N"));
}

INSTANTIATE_TEST_SUITE_P(Engines, MasterFormStartUpTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                           return row.param == TestEngine::Sqlite ? std::string("Sqlite") : std::string("Postgres");
                         });

}  // namespace
}  // namespace zentio::framework
