// The master form's record clipboard and group delete against the demo server on both engines: the items as the
// user chooses them, the rows and the operations log read back from the server afterwards, and a user without
// the right refused by the form and, when the form is bypassed, by the server.

#include "framework/tfrmformamaestro.h"

#include "data/sclientdataset.h"
#include "framework/master_form_rights.h"
#include "qbe/tzsdbqbe.h"
#include "support/demo_server.h"
#include "support/demo_session.h"
#include "support/test_databases.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include <QAction>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

using server::testing::demoPassword;
using server::testing::TestEngine;

// Each test runs on a demo server of its own in a temporary folder, so deleted rows do not carry
// over to the next test. start() signs a user in and opens the test's selection in main_, the menu
// items are then triggered with the answers already queued, and count() reads the outcome back
// from the server.
class MasterFormGroupTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
    // A server that cannot be started, for example because its engine is not there, skips the test
    // with the reason instead of failing it. TearDown() still runs after a skip, which is why it
    // checks server_ again.
    if (!server_) GTEST_SKIP() << why.toStdString();
  }
  void TearDown() override {
    // The handler installed by start() holds a pointer to this fixture, so it is removed before
    // the fixture goes away, and before the early return below.
    ui::application().OnException = nullptr;
    if (!server_) return;
    form_.reset();
    // The rights read for this user are held outside the fixture. Without this reset the next test
    // would begin with them.
    masterFormRights() = MasterFormRights{};
    main_.close();
    server_->shutdown();
  }

  // The form started by `user` in company 1, its main dataset on `statement` with P_COD_EMPR = 1.
  void start(const char* user, const QString& statement) {
    SessionValues session = support::demoSessionValues(server_->port(), QString::fromLatin1(user));
    form_ = std::make_unique<TfrmFormaMaestro>();
    // The dataset is wired to the form's connection and handed to the form before show(), because
    // the form has started by the time show() returns, as the check below asks.
    main_.setProviderName(QStringLiteral("DtsPTemporal"));
    main_.setRemoteServer(&form_->DCOMCnction);
    // The start-up uses a statement without parameters. The test's own statement, which may have
    // one, is opened by select() once the form is running.
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
    main_.setSMainTable(QStringLiteral("NM_VOREL"));
    form_->DBQbe1->setDataset(&main_);
    form_->dtsFrm.setDataSet(&main_);
    form_->setSessionValues(session);
    form_->show();
    ASSERT_TRUE(form_->started());
    // After the start-up, which installs the form's own error handler.
    ui::application().OnException = [this](const std::exception& e) { errors_ << ui::exceptionMessage(e); };
    select(statement);
    // Drops what the start-up asked, so that requests()[0] is the first dialog of the test itself.
    dialogs_->clear();
  }

  // Replaces the statement of the main dataset. It is closed before the text changes, and the
  // company parameter is filled after the new text is set and before opening. A statement that
  // names its company directly has no parameters and skips that step.
  void select(const QString& statement) {
    main_.close();
    main_.setCommandText(statement);
    if (main_.params().count() > 0) main_.params().paramByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(1);
    main_.open();
  }

  // A count read back from the server.
  int count(const QString& condition, const char* table = "NM_VOREL") {
    // A dataset of its own, so that the count does not disturb main_ and does not rely on the rows
    // main_ holds in memory.
    data::SClientDataSet probe(QStringLiteral("CdsProbe"));
    probe.setProviderName(QStringLiteral("DtsPTemporal"));
    probe.setRemoteServer(&form_->DCOMCnction);
    // Both placeholders are filled in a single call, so a percent sign inside the condition is not
    // searched for placeholders again. The condition "1 = 1" counts the whole table.
    probe.setCommandText(
        QStringLiteral("SELECT COUNT(*) AS CUANTOS FROM %1 WHERE %2").arg(QLatin1String(table), condition));
    probe.open();
    return probe.field(0).asInteger();
  }

  // The texts in the order they were asked. Comparing the whole list with the expected one also
  // checks how many dialogs came up.
  QStringList asked() const {
    QStringList texts;
    for (const auto& request : dialogs_->requests()) texts << request.text;
    return texts;
  }

  QTemporaryDir dir_;
  std::unique_ptr<server::AppServer> server_;
  ui::ScopedScriptedDialogs dialogs_;
  data::SClientDataSet main_{QStringLiteral("QryNmVorel")};
  // Declared after main_, which it refers to, so that it would be destroyed before it even if
  // TearDown() had not reset it.
  std::unique_ptr<TfrmFormaMaestro> form_;
  QStringList errors_;
};

// Has an alias and an ORDER BY on purpose: the delete has to bring this text into a form that a
// DELETE accepts.
const char* const kExternalsOfCompany1 =
    "SELECT * FROM NM_VOREL A WHERE A.COD_EMPR = :P_COD_EMPR AND A.TIP_REGI = 'X' ORDER BY A.RMT_SOLI";

TEST_P(MasterFormGroupTest, GeneralDeleteRunsTheStatementOnTheServerAndLogsIt) {
  start("DNOMINA", QString::fromLatin1(kExternalsOfCompany1));
  ASSERT_EQ(main_.recordCount(), 1);
  // The rows outside the selection, counted beforehand. After the delete the whole table has to
  // hold exactly this number, which shows that nothing else went with it.
  const int others = count(QStringLiteral("NOT (COD_EMPR = 1 AND TIP_REGI = 'X')"));
  // The answer is queued before the trigger, because trigger() runs the handler with its question
  // to the end before it returns.
  dialogs_->answerButton(ui::Button::Yes);
  form_->LogGeneral1->trigger();
  // An exception of the handler ends in errors_ and not in the test, so this check comes first and
  // its text explains the failures that would follow.
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  // The server's count heads the question.
  EXPECT_EQ(dialogs_->requests()[0].text,
            QStringLiteral("Se borrará 1 registro.\nRealmente Desea Borrar Toda La Selección?"));
  EXPECT_EQ(dialogs_->requests()[0].icon, ui::MessageIcon::Question);
  // A completed group delete leaves the main dataset closed. Its rows no longer exist, and code
  // that goes on using it has to open it again.
  EXPECT_FALSE(main_.active());
  EXPECT_EQ(count(QStringLiteral("COD_EMPR = 1 AND TIP_REGI = 'X'")), 0);
  EXPECT_EQ(count(QStringLiteral("1 = 1")), others);

  data::SClientDataSet log(QStringLiteral("CdsLog"));
  log.setProviderName(QStringLiteral("DtsPTemporal"));
  log.setRemoteServer(&form_->DCOMCnction);
  log.setCommandText(QStringLiteral("SELECT LOG_TIPO, LOG_USUA, LOG_TABL, LOG_REGI, LOG_FECH FROM GN_LOGBO"));
  log.open();
  // One row in the log for the whole statement, however many records it deletes. The delete record
  // by record, tested below, leaves one row for each.
  ASSERT_EQ(log.recordCount(), 1);
  EXPECT_EQ(log.fieldByName(QStringLiteral("LOG_TIPO")).asString(), QStringLiteral("D"));
  EXPECT_EQ(log.fieldByName(QStringLiteral("LOG_USUA")).asString(), QStringLiteral("DNOMINA"));
  // The table, without the alias that the selection gave it.
  EXPECT_EQ(log.fieldByName(QStringLiteral("LOG_TABL")).asString(), QStringLiteral("NM_VOREL"));
  // The text as logged: the alias A and the ORDER BY are gone, and the company stays as the
  // parameter's name instead of its value.
  EXPECT_EQ(log.fieldByName(QStringLiteral("LOG_REGI")).asString(),
            QStringLiteral("DELETE\r\nNM_VOREL WHERE COD_EMPR = :P_COD_EMPR AND TIP_REGI = 'X'"));
  EXPECT_FALSE(log.fieldByName(QStringLiteral("LOG_FECH")).isNull());
}

TEST_P(MasterFormGroupTest, GeneralDeleteOfAJoinDeletesTheSelectedRequestsOnly) {
  start("DNOMINA",
        QStringLiteral("SELECT V.*, E.NOM_EMPL AS NOMBRE FROM NM_VOREL V, BI_EMPLE E WHERE V.COD_EMPR = E.COD_EMPR "
                       "AND V.COD_EMPL = E.COD_EMPL AND V.COD_EMPR = :P_COD_EMPR"));
  const int selected = main_.recordCount();
  // With an empty selection the differences checked below would all be 0 and the test would pass
  // without deleting anything.
  ASSERT_GT(selected, 0);
  const int before = count(QStringLiteral("1 = 1"));
  // The whole table and company 1 have to shrink by the same number. If the total fell by more,
  // rows of another company would have been deleted.
  const int company1 = count(QStringLiteral("COD_EMPR = 1"));
  dialogs_->answerButton(ui::Button::Yes);
  form_->LogGeneral1->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  EXPECT_EQ(asked(),
            QStringList{
                QStringLiteral("Se borrarán %1 registros.\nRealmente Desea Borrar Toda La Selección?").arg(selected)});
  EXPECT_EQ(count(QStringLiteral("1 = 1")), before - selected);
  EXPECT_EQ(count(QStringLiteral("COD_EMPR = 1")), company1 - selected);
  // For a join the logged table is followed by MNTB, while a selection on a single table logs the
  // name alone.
  EXPECT_EQ(count(QStringLiteral("LOG_TIPO = 'D' AND LOG_TABL = 'NM_VOREL MNTB'"), "GN_LOGBO"), 1);
}

TEST_P(MasterFormGroupTest, RecordByRecordDeleteAsksOnceAndTheChangeLogRecordsEachRecord) {
  start("DNOMINA", QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR"));
  const int selected = main_.recordCount();
  // At least two records are needed to tell one question for the group from one question for each
  // record.
  ASSERT_GT(selected, 1);
  dialogs_->answerButton(ui::Button::Yes);
  form_->LogRegistro1->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  // This question carries no count, unlike that of the general delete, and has a space before its
  // closing mark.
  EXPECT_EQ(asked(), QStringList{QStringLiteral("Realmente Desea Borrar Toda La Selección ?")});
  EXPECT_FALSE(main_.active());
  EXPECT_EQ(count(QStringLiteral("COD_EMPR = 1")), 0);
  // Each record passes through the log separately: a selection of 3 leaves 3 rows of type D.
  EXPECT_EQ(count(QStringLiteral("LOG_TIPO = 'D'"), "GN_LOGBO"), selected);
  // The single delete asks again afterwards.
  select(QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 2"));
  // Without this the list below would still begin with the question of the group delete.
  dialogs_->clear();
  dialogs_->answerButton(ui::Button::No);
  // The group delete silences the question only while it runs. Here a single delete asks again,
  // and the No ends it with EAbort, which the caller has to expect.
  EXPECT_THROW(main_.deleteRecord(), EAbort);
  EXPECT_EQ(asked(), QStringList{QStringLiteral("Eliminar Registro ?")});
}

TEST_P(MasterFormGroupTest, AnAnswerOtherThanYesDeletesNothing) {
  start("DNOMINA", QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR"));
  const int before = count(QStringLiteral("1 = 1"));
  // Both items are tried on the same open dataset: a refused question must leave it open with its
  // rows, so the second pass needs no new start.
  for (QAction* item : {form_->LogGeneral1, form_->LogRegistro1}) {
    SCOPED_TRACE(item->objectName().toStdString());
    dialogs_->answerButton(ui::Button::No);
    item->trigger();
    EXPECT_EQ(count(QStringLiteral("1 = 1")), before);
    EXPECT_TRUE(main_.active());
  }
  // Checked after both passes: a question answered with No leaves no trace in the log either.
  EXPECT_EQ(count(QStringLiteral("1 = 1"), "GN_LOGBO"), 0);
}

TEST_P(MasterFormGroupTest, AUserWithoutTheDeleteRightIsRefusedByTheFormAndByTheServer) {
  start("AUDITOR", QString::fromLatin1(kExternalsOfCompany1));
  // Confirms that the right was really read as N at the start. Otherwise the refusals below would
  // prove nothing.
  ASSERT_EQ(masterFormRights().deleteRecords, QStringLiteral("N"));
  const int before = count(QStringLiteral("1 = 1"));
  for (QAction* item : {form_->LogGeneral1, form_->LogRegistro1}) {
    SCOPED_TRACE(item->objectName().toStdString());
    dialogs_->clear();
    // A disabled action ignores trigger(), so the item is forced on. The refusal then has to come
    // from the handler itself and not from the state of the menu.
    item->setVisible(true);
    item->setEnabled(true);
    item->trigger();
    // The refusal is the one dialog shown: the question about deleting never comes up.
    ASSERT_EQ(dialogs_->requests().size(), 1u);
    EXPECT_EQ(dialogs_->requests()[0].text, QStringLiteral("Usuario No Tiene Permiso De Borrado"));
    EXPECT_EQ(dialogs_->requests()[0].icon, ui::MessageIcon::Warning);
    EXPECT_EQ(dialogs_->requests()[0].caption, ui::application().title());
  }
  // A client that sends the statement itself.
  std::vector<db::Variant> args{
      db::Variant::arrayOf({db::Variant(QStringLiteral("DELETE\r\nNM_VOREL WHERE COD_EMPR = 1"))}), db::Variant(),
      db::Variant(QString())};
  // The call answers 0 and writes its message into the third argument, which is why args is a
  // variable and is read again below. The connection is the signed-in user's, but no form code
  // takes part.
  EXPECT_EQ(form_->DCOMCnction.call(QStringLiteral("EjecutarSQL"), args).toInt(), 0);
  EXPECT_EQ(args[2].toString(), QStringLiteral("Usuario No Tiene Permiso De Borrado"));
  EXPECT_EQ(count(QStringLiteral("1 = 1")), before);
}

TEST_P(MasterFormGroupTest, PasteGivesTheCopiedRecordTheAuditValuesOfItsOwn) {
  start("DNOMINA", QString::fromLatin1(kExternalsOfCompany1));
  ASSERT_EQ(main_.recordCount(), 1);
  // The copied value is kept here, because after the paste the dataset stands on the new record.
  const QString surname = main_.fieldByName(QStringLiteral("APE_EMPL")).asString();
  ASSERT_FALSE(surname.isEmpty());
  form_->SpeedButton2->click();
  form_->SpeedButton4->click();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  // The paste leaves the new record open for editing, so nothing is stored until the post below.
  ASSERT_EQ(main_.state(), db::DataSetState::Insert);
  EXPECT_EQ(main_.fieldByName(QStringLiteral("APE_EMPL")).asString(), surname);
  EXPECT_EQ(main_.fieldByName(QStringLiteral("ACT_USUA")).asString(), QStringLiteral("DNOMINA"));
  // A pasted record is marked A, as an added one. The group update marks the records it changes
  // with M.
  EXPECT_EQ(main_.fieldByName(QStringLiteral("ACT_ESTA")).asString(), QStringLiteral("A"));
  const QDateTime stamped = main_.fieldByName(QStringLiteral("ACT_HORA")).asDateTime();
  // The time stamp is compared with a margin of two minutes to either side, since it is taken a
  // little before this check.
  EXPECT_LT(std::abs(stamped.secsTo(QDateTime::currentDateTime())), 120);
  // The copy is a new request: with a sequence of its own it is stored beside the first.
  main_.fieldByName(QStringLiteral("RMT_SOLI")).setValue(db::Variant(9999));
  // The post is what stores the copy. The count below, read from the server, finds two rows with
  // the surname: the original and this one.
  main_.post();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  EXPECT_EQ(count(QStringLiteral("COD_EMPR = 1 AND TIP_REGI = 'X' AND APE_EMPL = '%1'").arg(surname)), 2);
}

TEST_P(MasterFormGroupTest, PasteWithoutACopyFillsOnlyTheFirstTwoFieldsWithNull) {
  // The column order matters here: the first two, TIP_DOCU and NOM_EMPL, are those the paste
  // empties, and the fields that have to stay as they were come after them.
  start("DNOMINA", QStringLiteral("SELECT TIP_DOCU, NOM_EMPL, APE_EMPL, COD_EMPR, ACT_USUA, ACT_HORA, ACT_ESTA, "
                                  "RMT_SOLI FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR"));
  // A trial insert records what each field holds in an untouched new record, and is then
  // cancelled. The values after the paste are compared with these, so the test does not assume
  // that a new record is all null.
  main_.insert();
  std::vector<db::Variant> fresh;
  fresh.reserve(static_cast<std::size_t>(main_.fieldCount()));
  for (int i = 0; i < main_.fieldCount(); ++i) fresh.push_back(main_.field(i).value());
  main_.cancel();

  form_->Pegar1->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  ASSERT_EQ(main_.state(), db::DataSetState::Insert);
  // Without a copied record the paste still opens a new one.
  EXPECT_TRUE(main_.field(0).value().isNull());
  EXPECT_TRUE(main_.field(1).value().isNull());
  // Leaves out the audit fields, which the paste fills in and which therefore differ from the
  // trial insert.
  for (const char* name : {"APE_EMPL", "COD_EMPR", "RMT_SOLI"}) {
    SCOPED_TRACE(name);
    const int index = main_.fieldByName(QString::fromLatin1(name)).index();
    EXPECT_EQ(main_.field(index).value(), fresh.at(static_cast<std::size_t>(index)));
  }
  EXPECT_EQ(main_.fieldByName(QStringLiteral("ACT_USUA")).asString(), QStringLiteral("DNOMINA"));
  EXPECT_EQ(main_.fieldByName(QStringLiteral("ACT_ESTA")).asString(), QStringLiteral("A"));

  // A record the user typed into is not dropped by a paste.
  main_.fieldByName(QStringLiteral("APE_EMPL")).setValue(db::Variant(QStringLiteral("ESCRITO")));
  form_->Pegar1->trigger();
  // The second paste is refused with an error and not with a question, so it arrives in errors_.
  // The text typed before it stays in the record.
  ASSERT_EQ(errors_.size(), 1);
  EXPECT_TRUE(errors_[0].startsWith(QStringLiteral("Hay cambios pendientes")));
  EXPECT_EQ(main_.fieldByName(QStringLiteral("APE_EMPL")).asString(), QStringLiteral("ESCRITO"));
  // Leaves the insert open no longer than needed, so that the tear-down does not close a dataset
  // with a pending record.
  main_.cancel();
}

TEST(GroupRowsText, TellsTheCountWithTheSuitesThousandsSeparator) {
  // The flag picks the verb: true for deleting, false for updating. The dot stands before each
  // group of three digits, so 1234567 becomes 1.234.567 and 999 stays as it is. Only 1 takes the
  // singular; 0 takes the plural.
  EXPECT_EQ(TfrmFormaMaestro::groupRowsText(1234, false), QStringLiteral("Se actualizarán 1.234 registros."));
  EXPECT_EQ(TfrmFormaMaestro::groupRowsText(1234567, true), QStringLiteral("Se borrarán 1.234.567 registros."));
  EXPECT_EQ(TfrmFormaMaestro::groupRowsText(0, true), QStringLiteral("Se borrarán 0 registros."));
  EXPECT_EQ(TfrmFormaMaestro::groupRowsText(1, false), QStringLiteral("Se actualizará 1 registro."));
  EXPECT_EQ(TfrmFormaMaestro::groupRowsText(999, false), QStringLiteral("Se actualizarán 999 registros."));
}

// Runs each test of the fixture once for each engine. The function gives the engine's name to the
// test, so that a failure shows which one it was.
INSTANTIATE_TEST_SUITE_P(Engines, MasterFormGroupTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                           return server::testing::engineName(row.param);
                         });

}  // namespace
}  // namespace zentio::framework
