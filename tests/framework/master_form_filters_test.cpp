// The master form's quick filters against the demo server on both engines: the saved queries listed from the
// criteria dialog's folder and applied from the button's menu, and the audit-date filter, with the rows read back.

#include "framework/tfrmformamaestro.h"

#include "data/sclientdataset.h"
#include "framework/master_form_rights.h"
#include "qbe/tzsdbqbe.h"
#include "support/demo_server.h"
#include "support/demo_session.h"
#include "support/test_databases.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"
#include "util/delphi_format.h"
#include "util/suite_paths.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

using server::testing::demoPassword;
using server::testing::TestEngine;

// Drives a real master form against a demo server, once per engine, and reads the filtered rows
// back. SetUp starts the server, points ZENTIO_ROOT into the test's own folder, attaches the
// dataset to the form and then shows it. The tests write saved queries as files, press the form's
// buttons and look at the dataset's statement and records. Errors reach errors_ through the
// application's handler, so a click that fails does not throw into the test.
class MasterFormFiltersTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
    // Leaves server_ null, which TearDown uses to tell that neither the form nor the environment
    // was set up.
    if (!server_) GTEST_SKIP() << why.toStdString();
    hadRoot_ = qEnvironmentVariableIsSet("ZENTIO_ROOT");
    savedRoot_ = qgetenv("ZENTIO_ROOT");
    qputenv("ZENTIO_ROOT", dir_.filePath(QStringLiteral("suite")).toLocal8Bit());

    SessionValues session =
        support::demoSessionValues(server_->port(), QStringLiteral("DNOMINA"), QStringLiteral("1CSSSSSSSSS"));
    form_ = std::make_unique<TfrmFormaMaestro>();
    main_.setProviderName(QStringLiteral("DtsPTemporal"));
    main_.setRemoteServer(&form_->DCOMCnction);
    // The alias M matters: the saved queries below name their columns with it, and the company
    // condition is written with it too.
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL M"));
    main_.setSMainTable(QStringLiteral("NM_VOREL"));
    // The dataset is attached before show(), because the form must count as started as soon as
    // show() returns.
    form_->DBQbe1->setDataset(&main_);
    form_->dtsFrm.setDataSet(&main_);
    form_->setSessionValues(session);
    form_->show();
    ASSERT_TRUE(form_->started());
    // Installed after the start-up, so errors_ holds just what the test's own actions raise.
    ui::application().OnException = [this](const std::exception& e) { errors_ << ui::exceptionMessage(e); };
    dialogs_->clear();
  }
  void TearDown() override {
    ui::application().OnException = nullptr;
    if (!server_) return;
    form_.reset();
    // The rights are shared by the whole program, so they go back to their defaults for the next
    // test.
    masterFormRights() = MasterFormRights{};
    main_.close();
    server_->shutdown();
    if (hadRoot_) {
      qputenv("ZENTIO_ROOT", savedRoot_);
    } else {
      qunsetenv("ZENTIO_ROOT");
    }
  }

  // The file goes to the folder named after the form's class, where the filter button looks. The
  // name without ".zqb" becomes the menu caption, which is what choose() searches for.
  void saveQuery(const QString& name, const QByteArray& text) {
    const QString folder = util::SuitePaths::queriesDir(QStringLiteral("TfrmFormaMaestro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/") + name + QStringLiteral(".zqb"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  QStringList listed() const {
    QStringList captions;
    for (QAction* item : form_->PpFiltro->actions()) captions << item->text();
    return captions;
  }

  // Triggers the first item with this caption and stops. An unknown caption marks the test as
  // failed but does not end it.
  void choose(const QString& caption) {
    for (QAction* item : form_->PpFiltro->actions()) {
      if (item->text() == caption) {
        item->trigger();
        return;
      }
    }
    ADD_FAILURE() << "no saved query " << caption.toStdString();
  }

  QTemporaryDir dir_;
  std::unique_ptr<server::AppServer> server_;
  bool hadRoot_ = false;
  QByteArray savedRoot_;
  ui::ScopedScriptedDialogs dialogs_;
  // Declared before form_, so it is destroyed after the form, which was given its address.
  data::SClientDataSet main_{QStringLiteral("QryNmVorel")};
  std::unique_ptr<TfrmFormaMaestro> form_;
  QStringList errors_;
};

TEST_P(MasterFormFiltersTest, ASavedQueryFromTheButtonsMenuFiltersTheCompanysRequests) {
  saveQuery(QStringLiteral("Visitantes"),
            "[SQL]\nM.TIP_REGI=X\nM.ACT_HORA=yyyy/mm/dd\n[ORDER]\nORDER1=RMT_SOLI - DESC\n");
  saveQuery(QStringLiteral("Empleados"), "[SQL]\nM.TIP_REGI=E\n[ORDER]\nORDER1=RMT_SOLI - ASC\n");
  // The menu is filled by the click on the button, not when the form starts.
  EXPECT_TRUE(listed().isEmpty());
  form_->TBtnFiltro->click();
  // Listed by name, though the files were written in the opposite order.
  EXPECT_EQ(listed(), (QStringList{QStringLiteral("Empleados"), QStringLiteral("Visitantes")}));

  // The base statement of the company change opens with the company condition: the head keeps it once.
  choose(QStringLiteral("Visitantes"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  // The date mask in ACT_HORA adds no condition, so TIP_REGI and the company remain. The three
  // blanks after WHERE are where the base's own company condition was taken out.
  EXPECT_EQ(main_.commandText().trimmed().toStdString(),
            "SELECT * FROM NM_VOREL M WHERE   M.COD_EMPR = 1 AND M.TIP_REGI='X' ORDER BY RMT_SOLI DESC");
  ASSERT_TRUE(main_.active());
  ASSERT_EQ(main_.recordCount(), 1);
  EXPECT_EQ(main_.fieldByName(QStringLiteral("TIP_REGI")).asString(), QStringLiteral("X"));

  // The second query replaces the first. Were the conditions added up, TIP_REGI would have to be
  // both X and E and no row would come back.
  choose(QStringLiteral("Empleados"));
  ASSERT_TRUE(main_.active());
  EXPECT_EQ(main_.recordCount(), 3);
  for (main_.first(); !main_.eof(); main_.next()) {
    EXPECT_EQ(main_.fieldByName(QStringLiteral("COD_EMPR")).asInteger(), 1);
    EXPECT_EQ(main_.fieldByName(QStringLiteral("TIP_REGI")).asString(), QStringLiteral("E"));
  }
}

TEST_P(MasterFormFiltersTest, ASavedQueryNamingAFieldTheDatasetLacksLeavesItClosed) {
  saveQuery(QStringLiteral("Vieja"), "[SQL]\nM.FEC_NACI=PEDRO\n");
  form_->TBtnFiltro->click();
  choose(QStringLiteral("Vieja"));
  // The failure arrives through the application's handler, since the menu action runs inside the
  // click and not in a call the test could catch.
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].contains(QStringLiteral("FEC_NACI"))) << errors_[0].toStdString();
  EXPECT_FALSE(main_.active());
}

TEST_P(MasterFormFiltersTest, AMissingSavedQueryKeepsTheCompanyCondition) {
  saveQuery(QStringLiteral("Borrada"), "[SQL]\n");
  form_->TBtnFiltro->click();
  // Removed after the click has listed it, so the menu still offers a query whose file is gone.
  QFile::remove(util::SuitePaths::queriesDir(QStringLiteral("TfrmFormaMaestro")) + QStringLiteral("/Borrada.zqb"));
  choose(QStringLiteral("Borrada"));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  ASSERT_TRUE(main_.active());
  // With no saved condition the company's four requests come back: the one of type X and the three
  // of type E from the first test.
  EXPECT_EQ(main_.recordCount(), 4);
}

TEST_P(MasterFormFiltersTest, TheAuditDateFilterListsTheDaysChangesAndRefusesInconsistentDates) {
  form_->SpFiltroFecha->click();
  // isVisibleTo asks whether the panel would show if the form did, so the check does not depend on
  // the state of the window itself.
  ASSERT_TRUE(form_->PnlFecFilt->isVisibleTo(form_.get()));
  const QString today = util::dateToStr(QDate::currentDate());
  EXPECT_EQ(form_->EdtFecIfil->text(), today);
  EXPECT_EQ(form_->EdtFecFfil->text(), today);

  // A letter typed into a date edit has no effect.
  for (const auto& [key, text] : {std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_Minus, "-"}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
    QCoreApplication::sendEvent(form_->EdtFecIfil, &press);
  }
  EXPECT_EQ(form_->EdtFecIfil->text(), today);
  form_->EdtFecIfil->clear();
  // A digit and a slash pass the key filter. "1/" is not yet a date, so typing is checked by
  // character and the date as a whole later.
  for (const auto& [key, text] : {std::pair{Qt::Key_1, "1"}, std::pair{Qt::Key_Slash, "/"}}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString::fromLatin1(text));
    QCoreApplication::sendEvent(form_->EdtFecIfil, &press);
  }
  EXPECT_EQ(form_->EdtFecIfil->text(), QStringLiteral("1/"));
  form_->EdtFecIfil->setText(today);

  // Start after end: the message, and the dataset keeps its statement.
  const QString before = main_.commandText();
  // Tomorrow to today, the smallest range that is the wrong way round.
  form_->EdtFecIfil->setText(util::dateToStr(QDate::currentDate().addDays(1)));
  form_->SpFecFiltr->click();
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_EQ(errors_[0],
            QStringLiteral("Fechas de Auditoria inconsistentes: La fecha inicial no puede ser mayor a la final"));
  EXPECT_EQ(main_.commandText(), before);
  EXPECT_TRUE(form_->PnlFecFilt->isVisibleTo(form_.get()));

  // Today to today: every request of the company the demo stamped today.
  form_->EdtFecIfil->setText(today);
  form_->SpFecFiltr->click();
  // Still one: the count includes the error of the refused range above, so this click added none.
  EXPECT_EQ(errors_.size(), 1) << errors_.join(u'\n').toStdString();
  ASSERT_TRUE(main_.active());
  EXPECT_EQ(main_.recordCount(), 4);
  EXPECT_FALSE(form_->PnlFecFilt->isVisibleTo(form_.get()));
  // The upper bound is exclusive, yet the last day counts in full. Today to today finds the four
  // rows stamped during the day, which a bound at the start of that same day would shut out.
  EXPECT_TRUE(main_.commandText().contains(QStringLiteral(
      "M.COD_EMPR = :P_COD_EMPR AND M.ACT_HORA >= :PDT_ACT_HORA_INIC AND M.ACT_HORA < :PDT_ACT_HORA_FINA "
      "ORDER BY M.ACT_HORA")))
      << main_.commandText().toStdString();

  // Yesterday alone: nothing.
  form_->SpFiltroFecha->click();
  // Yesterday to yesterday must stop before today's rows; an end bound one day too late would
  // bring the four back.
  const QString yesterday = util::dateToStr(QDate::currentDate().addDays(-1));
  form_->EdtFecIfil->setText(yesterday);
  form_->EdtFecFfil->setText(yesterday);
  form_->SpFecFiltr->click();
  ASSERT_TRUE(main_.active());
  EXPECT_EQ(main_.recordCount(), 0);
}

TEST_P(MasterFormFiltersTest, LeavingADateEditWithNoDateKeepsTheFocusThere) {
  form_->SpFiltroFecha->click();
  // The edit still holds the date the panel opened with, so leaving it raises nothing. An
  // exception here would fail the test.
  form_->EdtFecFiltExit(*form_->EdtFecFfil);
  // Well formed but not in the calendar: February has no 31st, so the characters pass and the date
  // does not.
  form_->EdtFecFfil->setText(QStringLiteral("31/02/2024"));
  try {
    form_->EdtFecFiltExit(*form_->EdtFecFfil);
    ADD_FAILURE() << "no error";
  } catch (const zentio::Exception& error) {
    // Called directly instead of through a focus change, so the exception reaches this block and
    // not the application's handler.
    EXPECT_EQ(error.message(), QStringLiteral("Formato de Fecha no Válido"));
  }
}

// The engine's name ends each test's name, so a failure shows which of the two it came from.
INSTANTIATE_TEST_SUITE_P(Engines, MasterFormFiltersTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                           return server::testing::engineName(row.param);
                         });

}  // namespace
}  // namespace zentio::framework
