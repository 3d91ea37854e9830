/*
 * Starts a server inside the test process, opens the card screen on it and takes both down around
 * each test. SetUp builds in order the server, the scripted dialogs and the screen; startAs opens
 * the screen, and a test may call it again to change the user while the server and its data stay.
 * closeScreen serves both startAs and TearDown. The application's tag and handlers outlive a test,
 * so they are put back or cleared here.
 */
#include "card_form_fixture.h"

#include "support/demo_server.h"

#include "engines/log.h"
#include "framework/master_form_rights.h"
#include "framework/session_values.h"
#include "ops/data_layout.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/tzscmbcodigo.h"
#include "ui/services/application.h"
#include "util/exceptions.h"

#include <QDir>
#include <QRandomGenerator>

namespace zentio::cardrequest::testing {

namespace {

// Made per run: the demo users of a test database never carry a known password.
using server::testing::demoPassword;

}  // namespace

void CardFormTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  QString why;
  server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
  if (!server_) GTEST_SKIP() << why.toStdString();
  dataDir_ = server::DataLayout(dir_.filePath(QStringLiteral("data"))).filesDir;
  dialogs_ = std::make_unique<ui::ScopedScriptedDialogs>();
  // Saved before startAs, since choosing a company changes the tag.
  savedTag_ = ui::application().tag();
  startAs(kUser, QStringLiteral("D"));
}

void CardFormTest::TearDown() {
  // TearDown also runs after a skip, when server_ is null and dialogs_ was never made.
  if (!server_) return;
  closeScreen();
  // Counted after the screen is closed, so that a question asked while closing can still take its
  // answer.
  EXPECT_EQ(dialogs().pendingAnswers(), 0u) << "answers queued for questions never asked";
  dialogs_.reset();
  server_->shutdown();
  ui::application().setTag(savedTag_);
  server::setLogEnabled(true);
}

// The form goes before the data module it refers to, and the shared pointer to the lookup list is
// cleared before the list is freed. With nothing open the resets do nothing, as on the first
// startAs.
void CardFormTest::closeScreen() {
  form_.reset();
  dtm_.reset();
  framework::TfrmFormaMaestro::setSharedLookupList(nullptr);
  lookupList_.reset();
  framework::masterFormRights() = framework::MasterFormRights{};
  ui::application().OnException = nullptr;
  ui::application().OnHint = nullptr;
  errors_.clear();
}

void CardFormTest::startAs(const QString& user, const QString& typeLetter) {
  closeScreen();
  framework::SessionValues session;
  session.protocol = QStringLiteral("DCOM");
  session.connectionIdentity = QStringLiteral("SHELL-1");
  session.computerName = QStringLiteral("127.0.0.1:%1").arg(server_->port());
  session.userCodeAsPassed = user;
  session.passwordAsPassed = demoPassword();
  // For type letter "D" this gives "1DNNNNNNNNN".
  session.permissionString = QStringLiteral("1") + typeLetter + QStringLiteral("NNNNNNNNN");
  session.programName = QString::fromLatin1(TFrmNmVorel::kProgramName);
  session.clientIpAddress = QStringLiteral("127.0.0.1");
  session.clientDate = QStringLiteral("2024-05-01");
  session.appServerClassId = QString::fromLatin1(server::kServerClassId);
  session.appServerProgId = QString::fromLatin1(server::kServerProgId);

  // As the module loads: the data module, the shared lookup list, then the form.
  dtm_ = std::make_unique<TDtmNmVorel>();
  lookupList_ = std::make_unique<framework::TCaptura>();
  framework::TfrmFormaMaestro::setSharedLookupList(lookupList_.get());
  form_ = std::make_unique<TFrmNmVorel>(*dtm_);
  form_->setSessionValues(session);
  form_->resize(1000, 700);
  form_->show();
  // The start-up put the master's error handler in; the test keeps what reaches it instead of showing it.
  ui::application().OnException = [this](const std::exception& error) { errors_ << ui::exceptionMessage(error); };
  // The handler is replaced only after show, so errors() misses what start-up itself raised; these
  // checks catch a failed start.
  ASSERT_TRUE(form_->started());
  ASSERT_TRUE(form_->DCOMCnction.connected()) << "the screen did not log in";
  ASSERT_TRUE(dtm_->QryNmVorel.active()) << "the initial query did not run";
}

QString CardFormTest::photoFolder() const {
  return QDir(dataDir_).filePath(QStringLiteral("fotos"));
}

QString CardFormTest::serverTarget() const {
  return QStringLiteral("127.0.0.1:%1").arg(server_->port());
}

void CardFormTest::queryRequests(const QString& criteria) {
  // Zquery is called directly, without a click, so no criteria dialog needs an answer.
  form().DBQbe1->Zquery(criteria);
  ASSERT_TRUE(dtm().QryNmVorel.active());
}

void CardFormTest::selectCompany(std::int16_t code) {
  ui::TZsCmbCodigo& selector = *form().cmbEmpresa;
  const int index = selector.indexOfCodigo(QString::number(code));
  ASSERT_GE(index, 0) << "company " << code << " is not offered";
  selector.setCurrentIndex(index);
  // Setting the index from code does not emit activated, which Qt keeps for a choice by the user.
  emit selector.activated(index);
  ASSERT_EQ(ui::application().tag(), code);
}

db::Variant CardFormTest::scalar(const QString& sql) {
  const server::QueryResult result = server_->database().acquire()->query(sql);
  // A null stored in the column looks the same to the caller as no row.
  if (result.rows.empty() || result.rows.front().empty()) return db::Variant::null();
  return result.rows.front().front();
}

void CardFormTest::execute(const QString& sql) {
  server_->database().acquire()->execute(sql);
}

void CardFormTest::gotoRequest(double identification) {
  ASSERT_TRUE(dtm().QryNmVorel.locate(QStringLiteral("COD_EMPL"), db::Variant(identification)))
      << "no request of " << identification;
}

}  // namespace zentio::cardrequest::testing
