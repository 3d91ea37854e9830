// The module's real screen: the load creates the card-request data module, the card form over it and the shared
// lookup list; the card form starts its session from the load values when it is shown against the demo server,
// and the session start's derived values come back into the module's session context.

#include "cardrequest/tdtmnmvorel.h"
#include "cardrequest/tfrmnmvorel.h"
#include "framework/session_start.h"
#include "framework/tcaptura.h"
#include "framework/tfrmformamaestro.h"
#include "module/entry_points.h"
#include "module/form_factories.h"
#include "module/module_lifecycle.h"
#include "module/session_context.h"
#include "support/demo_server.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

namespace m = zentio::module;
using zentio::cardrequest::TDtmNmVorel;
using zentio::cardrequest::TFrmNmVorel;
using zentio::framework::TCaptura;
using zentio::framework::TfrmFormaMaestro;
using zentio::server::testing::TestEngine;

// Made once per process and then kept, so the demo server and the load use the same password and
// its c_str() stays valid. The number is written in base 16 after "m-".
const std::u16string& demoPassword() {
  static const std::u16string password =
      QStringLiteral("m-%1").arg(QRandomGenerator::system()->generate64(), 0, 16).toStdU16String();
  return password;
}

// Passes plain pointers into the caller's strings, which must live until the call returns. The
// password is always the demo server's.
ZQuWindowHandle load(const std::u16string& computer, const char16_t* user, const char16_t* permissions,
                     const char16_t* presetFilter = u"") {
  return m::loadDllW(u"DCOM", u"SHELL-7", computer.c_str(), user, demoPassword().c_str(), permissions, presetFilter,
                     u"2.1;2024-05-01");
}

class ModuleScreen : public testing::Test {
 protected:
  void SetUp() override {
    // The context outlives an unload (it goes with the library); each test starts from a fresh one.
    m::session().clear();
    m::resetFactories();
    m::setErrorReporter([this](const std::exception& e) { errors.push_back(e.what()); });
  }
  // The reporter captures this fixture, so it is removed, but only after the unload, whose errors
  // it can still collect.
  void TearDown() override {
    m::unloadDll();
    m::setErrorReporter(nullptr);
  }
  std::vector<std::string> errors;
};

TEST_F(ModuleScreen, TheLoadCreatesTheCardScreenOverTheDataModuleWithTheSharedLookupList) {
  QWidget* window =
      QWidget::find(static_cast<WId>(load(u"127.0.0.1:1", u"CNOMINA", u"1CSSSSSNNNN", u"\"AND COD_EMPL = 5\"")));
  // Checked ahead of the cast so that a load that failed shows its own message rather than just a
  // null card.
  ASSERT_TRUE(errors.empty()) << errors.front();
  auto* card = dynamic_cast<TFrmNmVorel*>(window);
  ASSERT_NE(card, nullptr);
  ASSERT_NE(zentio::cardrequest::DtmNmVorel(), nullptr);
  // The form and the global accessor must lead to one data module; a second one would hold
  // separate state.
  EXPECT_EQ(&card->dtm(), zentio::cardrequest::DtmNmVorel());
  EXPECT_EQ(card->dtm().parent(), QCoreApplication::instance());
  EXPECT_EQ(zentio::ui::application().mainForm(), card);
  EXPECT_TRUE(card->windowFlags().testFlag(Qt::FramelessWindowHint));

  TCaptura* shared = TfrmFormaMaestro::sharedLookupList();
  ASSERT_NE(shared, nullptr);
  // The card form borrows the shared list instead of making its own.
  EXPECT_EQ(&card->lookupList(), shared);

  // The form was given a copy of the context, not a reference to it.
  const zentio::framework::SessionValues& given = card->sessionValues();
  EXPECT_EQ(given.computerName, "127.0.0.1:1");
  EXPECT_EQ(given.connectionIdentity, "SHELL-7");
  EXPECT_EQ(given.userCodeAsPassed, "CNOMINA");
  EXPECT_EQ(given.passwordAsPassed, QString::fromStdU16String(demoPassword()));
  EXPECT_EQ(given.permissionString, "1CSSSSSNNNN");
  EXPECT_EQ(given.presetFilter, "AND COD_EMPL = 5");
  EXPECT_EQ(given.clientVersion, "2.1");
  EXPECT_EQ(given.clientDate, "2024-05-01");
  EXPECT_EQ(given.appServerClassId, m::session().appServerClassId);
  EXPECT_EQ(given.localServerPublicKeyToken, m::session().localServerPublicKeyToken);
  // Changes the context after the load; a form that held a reference would now show the new name.
  m::session().computerName = QStringLiteral("elsewhere:2");
  EXPECT_EQ(card->sessionValues().computerName, "127.0.0.1:1");

  m::unloadDll();
  // Both globals are reset by the unload, so neither is left pointing at a deleted object.
  EXPECT_EQ(zentio::cardrequest::DtmNmVorel(), nullptr);
  EXPECT_EQ(TfrmFormaMaestro::sharedLookupList(), nullptr);
}

TEST_F(ModuleScreen, PFormCreateGivesAPlainMasterFormWithoutASession) {
  QWidget* form = reinterpret_cast<QWidget*>(m::formCreate(0));
  auto* master = dynamic_cast<TfrmFormaMaestro*>(form);
  ASSERT_NE(master, nullptr);
  // The first cast alone would also succeed for the card form if that derives from the master
  // form; this one rules it out.
  EXPECT_EQ(dynamic_cast<TFrmNmVorel*>(form), nullptr);
  EXPECT_EQ(master->sessionStart(), nullptr);
  EXPECT_FALSE(master->OnSessionStarted);
}

// One user as passed by the shell, followed by the values the session start is expected to derive
// for that user.
struct UserCase {
  const char* name;
  const char16_t* user;
  const char16_t* permissions;
  const char* type;
  const char* edit;
  const char* print;
  bool auditor;
};

// Runs against a live demo server, once for each pair of database engine and user.
class ModuleSession : public ModuleScreen, public testing::WithParamInterface<std::tuple<TestEngine, UserCase>> {
 protected:
  // The base part comes first so that errors are collected from the start. If the server cannot
  // start, for instance because an engine is not available, the test is skipped with the reason.
  // TearDown still runs then, with server_ null.
  void SetUp() override {
    ModuleScreen::SetUp();
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = zentio::server::testing::startDemoServer(std::get<0>(GetParam()), dir_,
                                                       QString::fromStdU16String(demoPassword()), &why);
    if (!server_) GTEST_SKIP() << why.toStdString();
  }
  // The module is unloaded while the server is still up, so whatever the screen does on closing
  // finds its server. Logging is switched on again even if no server was started.
  void TearDown() override {
    ModuleScreen::TearDown();
    if (server_) server_->shutdown();
    zentio::server::setLogEnabled(true);
  }
  // Needs a started server, because the port is known only then.
  std::u16string computer() const { return QStringLiteral("127.0.0.1:%1").arg(server_->port()).toStdU16String(); }

  QTemporaryDir dir_;
  // Declared after dir_ so that it is destroyed first, before the directory it was given is
  // removed.
  std::unique_ptr<zentio::server::AppServer> server_;
};

TEST_P(ModuleSession, ShowingTheCardScreenStartsTheSessionAndTheContextTakesTheDerivedValues) {
  const UserCase& user = std::get<1>(GetParam());
  QWidget* card = QWidget::find(static_cast<WId>(load(computer(), user.user, user.permissions)));
  ASSERT_NE(card, nullptr);
  // The load only stores what was passed; sessionUser is filled when the screen is shown.
  EXPECT_TRUE(m::session().sessionUser.isEmpty()) << "nothing is derived before the screen is shown";

  // Has to be in place before show(), so that a message raised during the session start is
  // recorded and fails the test with its text instead of waiting for a click.
  zentio::ui::ScopedScriptedDialogs dialogs;
  // The session start runs inside this call: the checks follow at once, without an event loop in
  // between.
  card->show();
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_TRUE(dialogs->requests().empty()) << dialogs->requests().front().text.toStdString();
  ASSERT_TRUE(dynamic_cast<TfrmFormaMaestro*>(card)->started());

  // A reference to the module's own context, not to the form's copy, so these checks prove that
  // the derived values were handed back.
  const m::SessionContext& s = m::session();
  EXPECT_EQ(s.programName, "ZNmVorel");
  EXPECT_EQ(s.sessionUser, QString::fromUtf16(user.user));
  EXPECT_EQ(s.sessionPassword, QString::fromStdU16String(demoPassword()));
  EXPECT_EQ(s.windowsUserName, zentio::framework::desktopUserName());
  EXPECT_EQ(s.companyCode, "1");
  EXPECT_EQ(s.defaultCompany, "1");
  EXPECT_EQ(s.userTypeLetter, user.type);
  EXPECT_EQ(s.databaseEngine, std::get<0>(GetParam()) == TestEngine::Sqlite ? "SQLITE" : "PG");
  EXPECT_EQ(s.rightEdit, user.edit);
  EXPECT_EQ(s.rightPrint, user.print);
  EXPECT_EQ(s.auditor, user.auditor);
  // What the shell passed stays as it was.
  EXPECT_EQ(s.userCodeAsPassed, QString::fromUtf16(user.user));
  EXPECT_EQ(s.clientVersion, "2.1");
}

// In each row the second character of the permission string is the expected type letter. The D
// user gets edit and print although every letter after the D is N, while the A user may print but
// not edit.
const UserCase kUsers[] = {{"Ordinary", u"CNOMINA", u"1CSSSSSNNNN", "C", "S", "S", false},
                           {"Maintenance", u"DNOMINA", u"1DNNNNNNNNN", "D", "S", "S", false},
                           {"Auditor", u"AUDITOR", u"1ANNNSSNNNN", "A", "N", "S", true}};

// Two engines times three users give six tests, each named after its engine and user.
INSTANTIATE_TEST_SUITE_P(EnginesAndUsers, ModuleSession,
                         testing::Combine(testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                                          testing::ValuesIn(kUsers)),
                         [](const testing::TestParamInfo<std::tuple<TestEngine, UserCase>>& row) {
                           return zentio::server::testing::engineName(std::get<0>(row.param)) +
                                  std::get<1>(row.param).name;
                         });

}  // namespace
