// The master form's help and information commands, used through the form: "Ayuda" opens the program's help file
// recorded on the server, "Acerca de ZentiO" and the product image show the about box with the login's server
// version and the session's client version, "Librerías Vinculadas" shows the libraries dialog over the form; and
// the report previews the form takes over get only the system menu and the application title.

#include "framework/tfrmformamaestro.h"

#include "data/sclientdataset.h"
#include "framework/help_files.h"
#include "framework/master_form_rights.h"
#include "framework/session_start.h"
#include "framework/tcaptura.h"
#include "framework/tdlgdependinfo.h"
#include "framework/tfrmgnacerc.h"
#include "notes/tznotas.h"
#include "qbe/tzsdbqbe.h"
#include "report/ui/report_component.h"
#include "support/demo_server.h"
#include "support/demo_session.h"
#include "support/test_databases.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

using server::testing::TestEngine;

using server::testing::demoPassword;

// Sends a left click to the middle of the label. sendEvent delivers straight away, so whatever the
// click opens has already run when this function returns, and the caller can check the result on
// the next line.
void clickImage(QLabel& image) {
  const QPointF at(image.width() / 2.0, image.height() / 2.0);
  QMouseEvent press(QEvent::MouseButtonPress, at, image.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Qt's buttons argument gives the state after the event: the press still reports the left button
  // as held, the release reports none.
  QMouseEvent release(QEvent::MouseButtonRelease, at, image.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(&image, &press);
  QCoreApplication::sendEvent(&image, &release);
}

// Runs each test once per database engine against a demo server of its own in a temporary
// directory. The form is already shown and its session started when a test body begins; the body
// queues an answer in dialogs_, triggers a command and then looks at what the answer callback
// copied out.
class MasterFormToolsTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  // The order matters: server first, then the environment, then the data set and session values,
  // and show() last, because the form is expected to have started as soon as it is shown.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
    // An engine that can't be started here skips the test instead of failing it. The skip leaves
    // SetUp at once, with form_ still null and the environment untouched, and TearDown runs all
    // the same.
    if (!server_) GTEST_SKIP() << why.toStdString();
    // Presence is kept apart from the value because qgetenv gives an empty array both for an unset
    // variable and for one set to nothing.
    hadRoot_ = qEnvironmentVariableIsSet("ZENTIO_ROOT");
    savedRoot_ = qgetenv("ZENTIO_ROOT");
    // The help test later writes its page below this "suite" directory.
    qputenv("ZENTIO_ROOT", dir_.filePath(QStringLiteral("suite")).toLocal8Bit());

    SessionValues session = support::demoSessionValues(server_->port(), QStringLiteral("CNOMINA"));
    // Literal values of the session, so that the about box can be told apart from the server's own
    // version.
    session.clientVersion = QStringLiteral("2.1");
    session.clientDate = QStringLiteral("2024-05-01");
    form_ = std::make_unique<TfrmFormaMaestro>();
    form_->NotasZentio->setTituloForma(QStringLiteral("Nómina - Solicitud"));
    main_.setProviderName(QStringLiteral("DtsPTemporal"));
    // main_ belongs to the fixture and not to the form; the form only gets pointers to it, so it
    // has to outlive the form.
    main_.setRemoteServer(&form_->DCOMCnction);
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
    main_.setSMainTable(QStringLiteral("NM_VOREL"));
    form_->DBQbe1->setDataset(&main_);
    form_->dtsFrm.setDataSet(&main_);
    form_->setSessionValues(session);
    // Set before show(), as the start-up that calls it happens there.
    form_->OnSessionStarted = [this](const SessionValues& started) { started_.push_back(started.sessionUser); };
    form_->show();
    ASSERT_TRUE(form_->started());
    // The message is built only when the check fails, so front() is not reached on an empty list.
    ASSERT_TRUE(dialogs_->requests().empty()) << dialogs_->requests().front().text.toStdString();
  }
  // Undoes SetUp in reverse: the form goes while its server is still running, then the data set is
  // closed and the server stops. The rights and the environment variable are shared by the whole
  // process and would otherwise leak into the next test.
  void TearDown() override {
    // Done before the early return, since the hook is static and may hold a reference to a local
    // variable of the test that has just ended.
    HelpFiles::openUrlHook() = nullptr;
    // No server means SetUp stopped before it changed anything that the rest of this method
    // restores.
    if (!server_) return;
    form_.reset();
    masterFormRights() = MasterFormRights{};
    main_.close();
    server_->shutdown();
    server::setLogEnabled(true);
    if (hadRoot_) {
      qputenv("ZENTIO_ROOT", savedRoot_);
    } else {
      // Putting back an empty value would leave the variable set where it was not set before.
      qunsetenv("ZENTIO_ROOT");
    }
  }

  // Members are destroyed from the bottom up, so the directory goes after the server that works in
  // it and the form goes before main_.
  QTemporaryDir dir_;
  std::unique_ptr<server::AppServer> server_;
  bool hadRoot_ = false;
  QByteArray savedRoot_;
  ui::ScopedScriptedDialogs dialogs_;
  data::SClientDataSet main_{QStringLiteral("QryNmVorel")};
  std::unique_ptr<TfrmFormaMaestro> form_;
  std::vector<QString> started_;
};

// The form was started by SetUp, so a second call of the hook would show as a second entry here.
TEST_P(MasterFormToolsTest, TheStartUpHandsTheDerivedSessionToItsHookOnce) {
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0], QStringLiteral("CNOMINA"));
}

// Both ways to open the box go through the same steps and must give the same six texts. They are
// copied inside the callback because the box may no longer exist once the command returns;
// afterwards the pointer is only compared with null.
TEST_P(MasterFormToolsTest, TheAboutBoxShowsTheServerVersionOfTheLoginAndTheClientVersionOfTheSession) {
  const LoginAnswer& answer = form_->sessionStart()->answer();
  // With a blank version the comparison below could pass without proving that the login's answer
  // reached the box.
  ASSERT_FALSE(answer.serverVersion.isEmpty());
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"menu", [this] { form_->AcercadeZentiO1->trigger(); }}, {"image", [this] { clickImage(*form_->ImgZentiO); }}};
  for (const auto& [name, command] : commands) {
    dialogs_->clear();
    TFrmGnAcerc* shown = nullptr;
    QStringList texts;
    // Queued before the command runs, because a modal dialog holds the command until it is
    // answered.
    dialogs_->answerModal([&](QDialog& dialog) {
      shown = dynamic_cast<TFrmGnAcerc*>(&dialog);
      if (shown) {
        texts = {shown->FApplicationName, shown->FFileName,       shown->FVersionServidor,
                 shown->FFechaServidor,   shown->FVersionCliente, shown->FFechaCliente};
      }
      // Closes a dialog of another type too, so that the command returns and the null check below
      // can report it.
      dialog.reject();
    });
    ASSERT_TRUE(form_->AcercadeZentiO1->isEnabled());
    command();
    ASSERT_NE(shown, nullptr) << name;
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Nómina - Solicitud"), QStringLiteral("ZNmVorel"), answer.serverVersion,
                           answer.serverDate, QStringLiteral("2.1"), form_->sessionValues().clientDate}))
        << name;
    // An answer still waiting would mean that the command opened no dialog.
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u) << name;
  }
}

TEST_P(MasterFormToolsTest, LibrariesOpensTheDependencyDialogOverTheForm) {
  ASSERT_TRUE(form_->MnuParametrosDependInfo->isEnabled());
  QWidget* owner = nullptr;
  bool isDependencyDialog = false;
  // Type and parent are read while the dialog is open; only the results are used after it has
  // closed.
  dialogs_->answerModal([&](QDialog& dialog) {
    isDependencyDialog = dynamic_cast<TDlgDependInfo*>(&dialog) != nullptr;
    owner = dialog.parentWidget();
    dialog.reject();
  });
  form_->MnuParametrosDependInfo->trigger();
  EXPECT_TRUE(isDependencyDialog);
  EXPECT_EQ(owner, form_.get());
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
}

// Triggers the same command twice, first without the page and then with it, to cover the message
// and the opening.
TEST_P(MasterFormToolsTest, HelpOpensTheProgramsHelpFileRecordedOnTheServer) {
  std::vector<QUrl> opened;
  // Takes the place of the desktop, so no browser starts; returning true reports the page as
  // opened.
  HelpFiles::openUrlHook() = [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  ASSERT_TRUE(form_->Ayuda1->isEnabled());
  // Not there yet: the user is told so, in Spanish, and nothing is handed to the desktop.
  dialogs_->answerButton(ui::Button::Ok);
  form_->Ayuda1->trigger();
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_TRUE(dialogs_->requests()[0].text.startsWith(
      QStringLiteral("No fue posible localizar el archivo de ayuda seleccionado")));
  // Drops the message of the first attempt, so that the last check speaks only of the second one.
  dialogs_->clear();

  const QString page = dir_.filePath(QStringLiteral("suite/Ayuda/ZNmVorel.html"));
  // Opening a QFile for writing doesn't create missing directories.
  QDir().mkpath(QFileInfo(page).absolutePath());
  QFile file(page);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("<html></html>");
  file.close();
  form_->Ayuda1->trigger();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(page));
  EXPECT_TRUE(dialogs_->requests().empty());
}

// The last argument makes the engine's name the suffix of each test name in place of an index.
INSTANTIATE_TEST_SUITE_P(Engines, MasterFormToolsTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                           return server::testing::engineName(row.param);
                         });

report::Document onePage() {
  report::Document document;
  report::PageModel page;
  page.widthMm = 85.6;
  page.heightMm = 54;
  document.addPage(std::move(page));
  return document;
}

// Plain copies, which stay readable after the preview window has closed.
struct PreviewWindow {
  Qt::WindowFlags flags;
  QString caption;
};

// The flags and caption of the preview window as the dialogs service gets it.
PreviewWindow previewOf(ui::ScriptedDialogs& dialogs, report::ReportComponent& report) {
  PreviewWindow seen;
  // The window is rejected as soon as it has been read, so showPreview returns without a user.
  dialogs.answerModal([&](QDialog& window) {
    seen = {window.windowFlags(), window.windowTitle()};
    window.reject();
  });
  // "Listado" is the report's own caption. A report that took the form's event shows the
  // application title instead, so the caption tells the two cases apart.
  report.showPreview(onePage(), QStringLiteral("Listado"));
  return seen;
}

// Builds one report for each case: "alone" is passed itself, "owned" is a direct child of the
// passed module, "nested" sits one level deeper under a plain object, and "untouched" is not
// passed at all. The first two must take the form's event and the last two must not.
TEST(MasterFormReportPreview, TheFormsPreviewEventGoesToTheGivenReportsAndThoseTheyOwn) {
  ui::ScopedScriptedDialogs dialogs;
  ui::application().setTitle(QStringLiteral("Generación de Carné QLM"));
  report::ReportComponent alone(QStringLiteral("frxReport1"));
  QObject dataModule;
  auto* owned = new report::ReportComponent(QStringLiteral("frxReport2"), &dataModule);
  auto* plain = new QObject(&dataModule);
  auto* nested = new report::ReportComponent(QStringLiteral("frxReport3"), plain);
  report::ReportComponent untouched(QStringLiteral("frxReport4"));

  TfrmFormaMaestro form;
  // The null entry checks that an empty slot in the list is skipped.
  form.DwAsignarRptPreview({&alone, &dataModule, nullptr});

  for (report::ReportComponent* report : {&alone, owned}) {
    const PreviewWindow seen = previewOf(*dialogs, *report);
    EXPECT_EQ(seen.caption, QStringLiteral("Generación de Carné QLM")) << report->objectName().toStdString();
    for (Qt::WindowType kept : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowCloseButtonHint}) {
      EXPECT_TRUE(seen.flags.testFlag(kept)) << report->objectName().toStdString() << " " << kept;
    }
    for (Qt::WindowType dropped : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint}) {
      EXPECT_FALSE(seen.flags.testFlag(dropped)) << report->objectName().toStdString() << " " << dropped;
    }
  }
  // Only the reports a given object owns itself, and no one else's, take the form's event.
  for (report::ReportComponent* report : {nested, &untouched}) {
    EXPECT_FALSE(report->OnPreview) << report->objectName().toStdString();
    const PreviewWindow seen = previewOf(*dialogs, *report);
    EXPECT_EQ(seen.caption, QStringLiteral("Listado"));
    EXPECT_TRUE(seen.flags.testFlag(Qt::WindowMaximizeButtonHint));
  }
  EXPECT_EQ(dialogs->pendingAnswers(), 0u);
}

// Follows the choice of list through three states: no shared list, a shared one, and a shared one
// that has been freed. The form's own list is made at the first request and kept throughout.
TEST(MasterFormLookupList, TheModulesSharedListServesEveryFormAndAFormWithoutOneMakesItsOwn) {
  TfrmFormaMaestro form;
  // The shared list is static, so the test first makes sure that no earlier one is still set.
  ASSERT_EQ(TfrmFormaMaestro::sharedLookupList(), nullptr);
  TCaptura& own = form.lookupList();
  EXPECT_EQ(own.parent(), &form);
  EXPECT_EQ(&form.lookupList(), &own) << "made once";

  auto shared = std::make_unique<TCaptura>();
  TfrmFormaMaestro::setSharedLookupList(shared.get());
  TfrmFormaMaestro other;
  // The shared list wins even though this form has already made its own.
  EXPECT_EQ(&form.lookupList(), shared.get());
  EXPECT_EQ(&other.lookupList(), shared.get());
  shared.reset();
  EXPECT_EQ(TfrmFormaMaestro::sharedLookupList(), nullptr) << "a freed list is no longer handed out";
  // The same object as before, not a second one: the form falls back on the list it made at the
  // start.
  EXPECT_EQ(&form.lookupList(), &own);
}

}  // namespace
}  // namespace zentio::framework
