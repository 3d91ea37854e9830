// The group update against the demo server on both engines: the dialog as the user fills it, the record-by-record
// and the general update through the master form's items, the rows and the operations log read back from the
// server, and a user without the edit right refused by the form and, when the form is bypassed, by the server.

#include "framework/tfrmformamaestro.h"

#include "data/sclientdataset.h"
#include "framework/master_form_rights.h"
#include "framework/tfrmgnupdate.h"
#include "qbe/tzsdbqbe.h"
#include "support/demo_server.h"
#include "support/demo_session.h"
#include "support/test_databases.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include <QAction>
#include <QDate>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

using server::testing::demoPassword;
using server::testing::TestEngine;

// Types the values into the dialog's grid (by field name) and presses "Si".
void fillAndConfirm(QDialog& shown, const std::vector<std::pair<QString, QString>>& values) {
  // Any other kind of dialog gives a null pointer here, and the helper stops without pressing a
  // button.
  auto* dialog = dynamic_cast<TFrmGnUpdate*>(&shown);
  ASSERT_NE(dialog, nullptr);
  QTableWidget& grid = *dialog->StrngGrdUpdate;
  for (const auto& [name, value] : values) {
    bool found = false;
    for (int row = 0; row < grid.rowCount(); ++row) {
      // Column 1 holds the field name and column 3 the value to type. The name has to match
      // exactly, including its case.
      if (grid.item(row, 1)->text() != name) continue;
      grid.item(row, 3)->setText(value);
      found = true;
    }
    // A name that the dialog does not offer fails here by name, before the confirmation is
    // pressed, so a wrong field is not mistaken for a wrong update.
    ASSERT_TRUE(found) << name.toStdString();
  }
  dialog->BtnSi->click();
}

// Works on a demo server of its own for each test, as the statements change its rows. The update
// dialog and the question are answered from a queue filled before the item is triggered, and the
// results are read back through count() and the log table instead of the form's own dataset.
class MasterFormUpdateTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
    // Skips with the reason when the engine's server cannot be started. TearDown() runs in that
    // case too and returns early.
    if (!server_) GTEST_SKIP() << why.toStdString();
  }
  void TearDown() override {
    // The handler points to this fixture, so it is cleared first, also when the test was skipped.
    ui::application().OnException = nullptr;
    if (!server_) return;
    form_.reset();
    // Shared beyond this fixture, so the user's rights are taken back before the next test.
    masterFormRights() = MasterFormRights{};
    main_.close();
    server_->shutdown();
  }

  // Starts the form for the user and then puts the test's statement into the main dataset. The
  // form first starts on the plain table, with the connection, the dataset and the session in
  // place before show(); the test's statement with its company parameter follows afterwards.
  void start(const char* user, const QString& statement) {
    SessionValues session =
        support::demoSessionValues(server_->port(), QString::fromLatin1(user), QStringLiteral("1CSSSSSSSSS"));
    form_ = std::make_unique<TfrmFormaMaestro>();
    main_.setProviderName(QStringLiteral("DtsPTemporal"));
    main_.setRemoteServer(&form_->DCOMCnction);
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
    main_.setSMainTable(QStringLiteral("NM_VOREL"));
    form_->DBQbe1->setDataset(&main_);
    form_->dtsFrm.setDataSet(&main_);
    form_->setSessionValues(session);
    form_->show();
    ASSERT_TRUE(form_->started());
    // Set after show(), since the form installs a handler of its own while it starts and would
    // replace an earlier one.
    ui::application().OnException = [this](const std::exception& e) { errors_ << ui::exceptionMessage(e); };
    main_.close();
    main_.setCommandText(statement);
    // A statement without parameters is opened as it is. Otherwise the company is set to 1 before
    // opening.
    if (main_.params().count() > 0) main_.params().paramByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(1);
    main_.open();
    // The tests count dialogs from 0, so those of the start-up are forgotten.
    dialogs_->clear();
  }

  int count(const QString& condition, const char* table = "NM_VOREL") {
    // Asks the server through a separate dataset, so a count works while main_ is closed and never
    // reports rows that were changed only in memory.
    data::SClientDataSet probe(QStringLiteral("CdsProbe"));
    probe.setProviderName(QStringLiteral("DtsPTemporal"));
    probe.setRemoteServer(&form_->DCOMCnction);
    probe.setCommandText(
        QStringLiteral("SELECT COUNT(*) AS CUANTOS FROM %1 WHERE %2").arg(QLatin1String(table), condition));
    probe.open();
    return probe.field(0).asInteger();
  }

  QTemporaryDir dir_;
  std::unique_ptr<server::AppServer> server_;
  ui::ScopedScriptedDialogs dialogs_;
  data::SClientDataSet main_{QStringLiteral("QryNmVorel")};
  std::unique_ptr<TfrmFormaMaestro> form_;
  QStringList errors_;
};

// The alias and the ORDER BY must not reach the UPDATE: the logged statement checked below names
// the bare table and fields.
const char* const kCompany1 = "SELECT * FROM NM_VOREL A WHERE A.COD_EMPR = :P_COD_EMPR ORDER BY A.RMT_SOLI";

TEST_P(MasterFormUpdateTest, TheStructureHoldsTheTablesVisibleFieldsLessCompanyAndAudit) {
  start("DNOMINA", QString::fromLatin1(kCompany1));
  QStringList names;
  QString obsType;
  QString nroType;
  // The list is already filled here without any call of the test: starting the form on the table
  // builds it.
  for (const TArregloCampos& campo : form_->Lista) {
    names << campo.campo;
    if (campo.campo == QLatin1String("OBS_ERVA")) obsType = campo.tipo;
    if (campo.campo == QLatin1String("NRO_CARN")) nroType = campo.tipo;
    // Values are empty until the user types them in the dialog.
    EXPECT_TRUE(campo.valor.isEmpty());
  }
  EXPECT_TRUE(names.contains(QStringLiteral("OBS_ERVA")));
  EXPECT_TRUE(names.contains(QStringLiteral("NOM_EMPL")));
  // Company and audit fields would move records or fake their history, so they must not be offered
  // for a group change.
  for (const char* excluded : {"COD_EMPR", "ACT_USUA", "ACT_HORA", "ACT_ESTA", "ADJ_GUID", "CAS_CONT"}) {
    EXPECT_FALSE(names.contains(QString::fromLatin1(excluded))) << excluded;
  }
  // The type decides how a value is written: a field of type S goes between quotes, as OBS_ERVA
  // does in the logged statement below.
  EXPECT_EQ(obsType, QStringLiteral("S"));
  EXPECT_EQ(nroType, QStringLiteral("N"));
  // A hidden field, and one the table does not have, are not offered.
  main_.fieldByName(QStringLiteral("NOM_EMPL")).setVisible(false);
  // Builds the list again from the dataset as it is now, so a field hidden after the start drops
  // out and the earlier entries do not remain.
  PLsGn_GenerarEstructura(main_, form_->Lista, false);
  for (const TArregloCampos& campo : form_->Lista) EXPECT_NE(campo.campo, QStringLiteral("NOM_EMPL"));
}

TEST_P(MasterFormUpdateTest, GeneralUpdateChangesTheSelectionInOneStatementAndLogsIt) {
  start("DNOMINA", QString::fromLatin1(kCompany1));
  const int selected = main_.recordCount();
  // More than one record, so that a single statement for the group can be told from one for each
  // record.
  ASSERT_GT(selected, 1);
  const int others = count(QStringLiteral("COD_EMPR <> 1"));
  dialogs_->answerModal([](QDialog& dialog) {
    // Four values with different fates. O'NEIL has its quote doubled in the statement, and 77 goes
    // in without quotes. The value holding the word drop and the word typed into COD_ARBO are both
    // left out. The order typed here is not the order logged: RMT_NIVE comes before OBS_ERVA
    // there.
    fillAndConfirm(dialog, {{QStringLiteral("OBS_ERVA"), QStringLiteral("O'NEIL")},
                            {QStringLiteral("RMT_NIVE"), QStringLiteral("77")},
                            {QStringLiteral("REV_ERSO"), QStringLiteral("x drop y")},
                            {QStringLiteral("COD_ARBO"), QStringLiteral("siete")}});
  });
  // Answers the question that follows the update dialog. Both answers are used within the trigger
  // below, in the order they were queued.
  dialogs_->answerButton(ui::Button::Yes);
  form_->LogGeneral2->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  // Request 0 is the update dialog and request 1 the question with the count.
  ASSERT_EQ(dialogs_->requests().size(), 2u);
  EXPECT_EQ(
      dialogs_->requests()[1].text,
      QStringLiteral("Se actualizarán %1 registros.\nRealmente Desea Actualizar Toda La Selección?").arg(selected));
  EXPECT_FALSE(main_.active());
  // The quote is doubled here too, as this is SQL text; the stored value has a single one. The
  // audit fields show the user and M for a modified record, although neither was typed.
  EXPECT_EQ(count(QStringLiteral("COD_EMPR = 1 AND OBS_ERVA = 'O''NEIL' AND RMT_NIVE = 77 AND ACT_USUA = 'DNOMINA' "
                                 "AND ACT_ESTA = 'M'")),
            selected);
  // Together with the unchanged number of rows below, this shows that the other companies were not
  // touched.
  EXPECT_EQ(count(QStringLiteral("COD_EMPR <> 1 AND OBS_ERVA = 'O''NEIL'")), 0);
  EXPECT_EQ(count(QStringLiteral("COD_EMPR <> 1")), others);
  EXPECT_EQ(count(QStringLiteral("REV_ERSO LIKE '%drop%'")), 0);
  data::SClientDataSet log(QStringLiteral("CdsLog"));
  log.setProviderName(QStringLiteral("DtsPTemporal"));
  log.setRemoteServer(&form_->DCOMCnction);
  log.setCommandText(QStringLiteral("SELECT LOG_TIPO, LOG_USUA, LOG_TABL, LOG_REGI FROM GN_LOGBO"));
  log.open();
  // A single log row for the whole group, since the change is one statement.
  ASSERT_EQ(log.recordCount(), 1);
  // Updates are logged with type E, deletes with D.
  EXPECT_EQ(log.fieldByName(QStringLiteral("LOG_TIPO")).asString(), QStringLiteral("E"));
  EXPECT_EQ(log.fieldByName(QStringLiteral("LOG_USUA")).asString(), QStringLiteral("DNOMINA"));
  EXPECT_EQ(log.fieldByName(QStringLiteral("LOG_TABL")).asString(), QStringLiteral("NM_VOREL"));
  // The assignments in the order of the dataset's fields.
  EXPECT_EQ(log.fieldByName(QStringLiteral("LOG_REGI")).asString().toStdString(),
            QStringLiteral("UPDATE NM_VOREL\r\nSET RMT_NIVE = 77, \r\nOBS_ERVA = 'O''NEIL', \r\n"
                           "ACT_USUA = :PST_COD_USUA,\r\nACT_HORA = :PDT_ACT_HORA,\r\nACT_ESTA = :PST_ACT_ESTA\r\n"
                           "WHERE COD_EMPR = :P_COD_EMPR")
                .toStdString());
}

TEST_P(MasterFormUpdateTest, AGeneralUpdateTheDatabaseRefusesChangesNoRow) {
  start("DNOMINA", QString::fromLatin1(kCompany1));
  // The refusal depends on a second record: one record alone could take the card number without
  // breaking its uniqueness.
  ASSERT_GT(main_.recordCount(), 1);
  // One card number for every request of the company: the second row breaks the number's uniqueness.
  dialogs_->answerModal([](QDialog& dialog) {
    // OBS_ERVA would be valid by itself. It is sent along to show that a refused statement does
    // not store its valid part either.
    fillAndConfirm(dialog, {{QStringLiteral("OBS_ERVA"), QStringLiteral("Repetido")},
                            {QStringLiteral("NRO_CARN"), QStringLiteral("77")}});
  });
  dialogs_->answerButton(ui::Button::Yes);
  form_->LogGeneral2->trigger();
  ASSERT_EQ(errors_.size(), 1);
  // Only the beginning is compared, because the rest depends on the engine the test runs on.
  EXPECT_TRUE(errors_[0].startsWith(QStringLiteral("No fue posible actualizar la selección: \r")))
      << errors_[0].toStdString();
  // Neither value is found in any row, so the record that came before the refused one was not kept
  // either.
  EXPECT_EQ(count(QStringLiteral("OBS_ERVA = 'Repetido' OR NRO_CARN = 77")), 0);
  EXPECT_EQ(count(QStringLiteral("1 = 1"), "GN_LOGBO"), 0);
  // After a failure the selection stays open for the user, whereas a completed update closes it.
  EXPECT_TRUE(main_.active());
}

TEST_P(MasterFormUpdateTest, GeneralUpdateOfAJoinChangesTheSelectedRequestsOnly) {
  start("DNOMINA",
        QStringLiteral("SELECT V.*, E.NOM_EMPL AS NOMBRE FROM NM_VOREL V, BI_EMPLE E WHERE V.COD_EMPR = E.COD_EMPR "
                       "AND V.COD_EMPL = E.COD_EMPL AND V.COD_EMPR = :P_COD_EMPR"));
  const int selected = main_.recordCount();
  ASSERT_GT(selected, 0);
  // Some requests of company 1 have no matching employee and are not in the join. Without them the
  // test could not tell an update of the selection from one of the whole company.
  ASSERT_LT(selected, count(QStringLiteral("COD_EMPR = 1")));
  dialogs_->answerModal([](QDialog& dialog) {
    fillAndConfirm(dialog, {{QStringLiteral("OBS_ERVA"), QStringLiteral("Revisado")}});
  });
  dialogs_->answerButton(ui::Button::Yes);
  form_->LogGeneral2->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  EXPECT_EQ(count(QStringLiteral("OBS_ERVA = 'Revisado'")), selected);
  // The same number again with the type and company added, so each changed row is of type E and
  // belongs to company 1.
  EXPECT_EQ(count(QStringLiteral("OBS_ERVA = 'Revisado' AND TIP_REGI = 'E' AND COD_EMPR = 1")), selected);
  // MNTB follows the table's name for a join, as it does when a join is deleted.
  EXPECT_EQ(count(QStringLiteral("LOG_TIPO = 'E' AND LOG_TABL = 'NM_VOREL MNTB'"), "GN_LOGBO"), 1);
}

TEST_P(MasterFormUpdateTest, ADropOnlyValueEndsWithoutStatementOrQuestion) {
  start("DNOMINA", QString::fromLatin1(kCompany1));
  dialogs_->answerModal([](QDialog& dialog) {
    // The odd capitals show that the word is recognised whatever its case.
    fillAndConfirm(dialog, {{QStringLiteral("OBS_ERVA"), QStringLiteral("DrOp")}});
  });
  form_->LogGeneral2->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  // Just the update dialog was shown. With its one value dropped there is nothing to assign, so no
  // question follows and no statement runs.
  EXPECT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_TRUE(main_.active());
  EXPECT_EQ(count(QStringLiteral("1 = 1"), "GN_LOGBO"), 0);
}

TEST_P(MasterFormUpdateTest, RecordByRecordUpdatePostsEachRecordWithTheTypedValues) {
  start("DNOMINA", QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR"));
  const int selected = main_.recordCount();
  ASSERT_GT(selected, 1);
  dialogs_->answerModal([](QDialog& dialog) {
    // Both values go to every record of the selection. The comma is there because a list of values
    // split at commas would cut this one in two.
    fillAndConfirm(dialog, {{QStringLiteral("OBS_ERVA"), QStringLiteral("uno, dos")},
                            {QStringLiteral("RMT_NIVE"), QStringLiteral("5")}});
  });
  dialogs_->answerButton(ui::Button::Yes);
  form_->LogRegistro2->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  // As after the general update, the dataset is closed when all records are done.
  EXPECT_FALSE(main_.active());
  // A value holding a comma is one value.
  EXPECT_EQ(count(QStringLiteral("COD_EMPR = 1 AND OBS_ERVA = 'uno, dos' AND RMT_NIVE = 5")), selected);
  EXPECT_EQ(count(QStringLiteral("COD_EMPR <> 1 AND OBS_ERVA = 'uno, dos'")), 0);
}

TEST_P(MasterFormUpdateTest, AUserWithoutTheEditRightIsRefusedByTheFormAndByTheServer) {
  start("AUDITOR", QString::fromLatin1(kCompany1));
  // Makes sure that the start really read N for this user, as the refusals below depend on it.
  ASSERT_EQ(masterFormRights().edit, QStringLiteral("N"));
  for (QAction* item : {form_->LogGeneral2, form_->LogRegistro2}) {
    SCOPED_TRACE(item->objectName().toStdString());
    dialogs_->clear();
    // trigger() does nothing on a disabled action. Forcing it on lets the handler show that it
    // checks the right itself.
    item->setVisible(true);
    item->setEnabled(true);
    item->trigger();
    // The refusal comes before the update dialog, so it is the one request, and no modal answer
    // needs to be queued.
    ASSERT_EQ(dialogs_->requests().size(), 1u);
    EXPECT_EQ(dialogs_->requests()[0].text, QStringLiteral("Usuario No Tiene Permiso De Actualización en Grupo"));
    EXPECT_EQ(dialogs_->requests()[0].icon, ui::MessageIcon::Warning);
  }
  std::vector<db::Variant> args{db::Variant::arrayOf({db::Variant(
                                    QStringLiteral("UPDATE NM_VOREL\r\nSET OBS_ERVA = 'X'\r\nWHERE COD_EMPR = 1"))}),
                                db::Variant(), db::Variant(QString())};
  // Sends a complete UPDATE over the user's own connection, past the form's check. The server
  // answers 0 and puts the same wording into the third argument.
  EXPECT_EQ(form_->DCOMCnction.call(QStringLiteral("EjecutarSQL"), args).toInt(), 0);
  EXPECT_EQ(args[2].toString(), QStringLiteral("Usuario No Tiene Permiso De Actualización en Grupo"));
  EXPECT_EQ(count(QStringLiteral("OBS_ERVA = 'X'")), 0);
}

// "Deshacer Último Cambio en Grupo", after the group items of the edit menu: the user's last general update
// restored after the question, and a record someone changed since keeping the undo from changing anything.
void generalUpdate(ui::ScriptedDialogs& dialogs, TfrmFormaMaestro& form, const QString& value) {
  // The text is captured by value, so the queued function has its own copy when it runs during the
  // trigger below.
  dialogs.answerModal([value](QDialog& dialog) { fillAndConfirm(dialog, {{QStringLiteral("OBS_ERVA"), value}}); });
  dialogs.answerButton(ui::Button::Yes);
  form.LogGeneral2->trigger();
  // Clears both requests of the update, so the caller counts from its undo onwards. The dataset is
  // closed at this point after a successful update, and the caller opens it again.
  dialogs.clear();
}

TEST_P(MasterFormUpdateTest, UndoFromTheEditMenuGivesBackTheRowsOfTheLastGeneralUpdate) {
  start("DNOMINA", QString::fromLatin1(kCompany1));
  const QList<QAction*> items = form_->Edicion1->actions();
  const qsizetype at = items.indexOf(form_->DeshacerGrupo1);
  // indexOf() gives -1 for a missing item. Asking for more than 0 also guarantees the neighbour
  // read on the next line.
  ASSERT_GT(at, 0);
  EXPECT_EQ(items[at - 1], form_->ActualizacionenGrupo1->menuAction());
  EXPECT_EQ(form_->DeshacerGrupo1->text(), QStringLiteral("Deshacer Último Cambio en Grupo"));

  generalUpdate(*dialogs_, *form_, QStringLiteral("Revisado"));
  ASSERT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  // All four requests of company 1 were changed. The undo has to name and restore the same four.
  ASSERT_EQ(count(QStringLiteral("OBS_ERVA = 'Revisado'")), 4);
  // The update closed the dataset, so it is opened again before the undo.
  main_.open();
  // Two answers, as a successful undo shows two dialogs: the question, and then the message with
  // the number of restored records.
  dialogs_->answerButton(ui::Button::Yes).answerButton(ui::Button::Ok);
  form_->DeshacerGrupo1->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  ASSERT_EQ(dialogs_->requests().size(), 2u);
  // The moment of the update stands in the middle of the text and changes with each run, so only
  // its beginning and end are compared.
  EXPECT_TRUE(dialogs_->requests()[0].text.startsWith(
      QStringLiteral("Se deshará la actualización en grupo de 4 registros de NM_VOREL hecha el ")))
      << dialogs_->requests()[0].text.toStdString();
  EXPECT_TRUE(
      dialogs_->requests()[0].text.endsWith(QStringLiteral(".\nRealmente Desea Deshacer El Último Cambio en Grupo?")));
  EXPECT_EQ(dialogs_->requests()[0].icon, ui::MessageIcon::Question);
  EXPECT_EQ(dialogs_->requests()[1].text, QStringLiteral("Se restauraron 4 registros."));
  EXPECT_EQ(dialogs_->requests()[1].icon, ui::MessageIcon::Information);
  EXPECT_EQ(count(QStringLiteral("OBS_ERVA = 'Revisado'")), 0);
  // Like the other group changes, a completed undo closes the dataset, whose rows are out of date
  // by then.
  EXPECT_FALSE(main_.active());
  // The undo leaves a log entry of its own, of type R, next to that of the update.
  EXPECT_EQ(count(QStringLiteral("LOG_TIPO = 'R' AND LOG_TABL = 'NM_VOREL'"), "GN_LOGBO"), 1);

  // Nothing is left to undo; a "No" changes nothing either.
  dialogs_->clear();
  // With nothing to undo there is only a message to close, so a single Ok is queued and no
  // question is expected.
  dialogs_->answerButton(ui::Button::Ok);
  form_->DeshacerGrupo1->trigger();
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  EXPECT_EQ(dialogs_->requests()[0].text,
            QStringLiteral("No hay un cambio en grupo suyo que deshacer en este programa y empresa."));
  main_.open();
  // A new update gives the undo something to ask about again.
  generalUpdate(*dialogs_, *form_, QStringLiteral("Otra vez"));
  main_.open();
  dialogs_->answerButton(ui::Button::No);
  form_->DeshacerGrupo1->trigger();
  // The four rows still hold the new text, so the No stopped the undo before it changed any of
  // them.
  EXPECT_EQ(count(QStringLiteral("OBS_ERVA = 'Otra vez'")), 4);
}

TEST_P(MasterFormUpdateTest, ARecordEditedAfterTheUpdateKeepsTheUndoFromChangingAnything) {
  start("DNOMINA", QString::fromLatin1(kCompany1));
  generalUpdate(*dialogs_, *form_, QStringLiteral("Revisado"));
  // Someone edits one of the updated requests through the screen's own path.
  data::SClientDataSet other(QStringLiteral("CdsOtro"));
  other.setProviderName(QStringLiteral("DtsPTemporal"));
  other.setRemoteServer(&form_->DCOMCnction);
  // Company 1 has one request of type X, as the check below confirms, so exactly one of the four
  // updated rows is edited.
  other.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 1 AND TIP_REGI = 'X'"));
  other.setSMainTable(QStringLiteral("NM_VOREL"));
  other.open();
  ASSERT_EQ(other.recordCount(), 1);
  other.edit();
  other.fieldByName(QStringLiteral("OBS_ERVA")).setAsString(QStringLiteral("Corregido"));
  other.post();
  // The post may already have sent the change. Only when it is still pending is it sent here, as
  // the server has to know of the edit before the undo is tried.
  if (other.changeCount() > 0) other.applyUpdates(0);
  ASSERT_EQ(count(QStringLiteral("OBS_ERVA = 'Corregido'")), 1);

  main_.open();
  // The undo still asks first. The conflict is found after the Yes, and the Ok closes the warning
  // that reports it.
  dialogs_->answerButton(ui::Button::Yes).answerButton(ui::Button::Ok);
  form_->DeshacerGrupo1->trigger();
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(u'\n').toStdString();
  ASSERT_EQ(dialogs_->requests().size(), 2u);
  // The message names the record by its key. The comparison stops before the employee's code, so
  // the test does not depend on that value.
  EXPECT_TRUE(dialogs_->requests()[1].text.startsWith(
      QStringLiteral("No se deshizo el cambio en grupo: el registro NM_VOREL (COD_EMPR = 1, COD_EMPL = ")))
      << dialogs_->requests()[1].text.toStdString();
  EXPECT_EQ(dialogs_->requests()[1].icon, ui::MessageIcon::Warning);
  // Three of the four rows still hold the update and the fourth holds the later edit: one conflict
  // keeps all four from being restored.
  EXPECT_EQ(count(QStringLiteral("OBS_ERVA = 'Revisado'")), 3);
  EXPECT_EQ(count(QStringLiteral("OBS_ERVA = 'Corregido'")), 1);
  // A refused undo leaves the dataset open, while a completed one closes it.
  EXPECT_TRUE(main_.active());
}

// The fixture's tests run once for each engine, and the engine's name becomes part of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, MasterFormUpdateTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                           return server::testing::engineName(row.param);
                         });

// The dialog alone: search, the empty confirmation and the caption.
TEST(TFrmGnUpdateDialog, SearchSelectsTheRowAndAnEmptyConfirmationKeepsTheDialogOpen) {
  ui::ScopedScriptedDialogs dialogs;
  QStringList errors;
  // Collects into a local list that the function refers to, so the handler has to be removed
  // before this test returns.
  ui::application().OnException = [&errors](const std::exception& e) { errors << ui::exceptionMessage(e); };
  TFrmGnUpdate dialog;
  TArregloCamposList campos;
  // The place in the list becomes the row of the grid: TIP_DOCU is row 0 and NOM_EMPL row 1.
  campos.push_back({QStringLiteral("TIP_DOCU"), QStringLiteral("Documento"), QStringLiteral("S"), QString()});
  campos.push_back({QStringLiteral("NOM_EMPL"), QStringLiteral("Nombre"), QStringLiteral("S"), QString()});
  // Forty fields make the grid longer than the dialog, so that scrolling can be seen. CAM_0 lands
  // in row 2, so CAM_20 is in row 22, and the last field added below is in row 42.
  for (int i = 0; i < 40; ++i) {
    campos.push_back(
        {QStringLiteral("CAM_%1").arg(i), QStringLiteral("Campo %1").arg(i), QStringLiteral("N"), QString()});
  }
  campos.push_back(
      {QStringLiteral("APE_EMPL"), QStringLiteral("Apellidos del nominado"), QStringLiteral("S"), QString()});
  dialog.llenar(campos);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(),
            QStringLiteral("Zentio %1 - Actualización en Grupo.").arg(QDate::currentDate().year()));
  // Small letters find NOM_EMPL in row 1 and put the cursor in its value column. The last field
  // also has these letters in the middle of its caption, but the earlier row is the one selected.
  dialog.EdtCampos->setText(QStringLiteral("nom"));
  EXPECT_EQ(dialog.StrngGrdUpdate->currentRow(), 1);
  EXPECT_EQ(dialog.StrngGrdUpdate->currentColumn(), 3);
  // Only the value column can be typed into.
  EXPECT_FALSE(dialog.StrngGrdUpdate->item(1, 1)->flags().testFlag(Qt::ItemIsEditable));
  EXPECT_TRUE(dialog.StrngGrdUpdate->item(1, 3)->flags().testFlag(Qt::ItemIsEditable));
  // The row found is also scrolled to the top: the first visible row is 1, not 0.
  EXPECT_EQ(dialog.StrngGrdUpdate->rowAt(0), 1);
  // The capitals match the caption "Campo 20", as the field's name is CAM_20. The caption "Campo
  // 2" in row 4 comes earlier but does not hold the whole text, so row 22 is selected.
  dialog.EdtCampos->setText(QStringLiteral("CAMPO 20"));
  EXPECT_EQ(dialog.StrngGrdUpdate->currentRow(), 22);
  EXPECT_EQ(dialog.StrngGrdUpdate->rowAt(0), 22);

  // No value has been typed yet. The confirmation raises the error and leaves the dialog open for
  // another try.
  dialog.BtnSi->click();
  EXPECT_EQ(errors, QStringList{QString::fromUtf8(TFrmGnUpdate::kNothingToUpdate)});
  EXPECT_TRUE(dialog.isVisible());
  dialog.StrngGrdUpdate->item(1, 3)->setText(QStringLiteral(" Pedro "));
  dialog.BtnSi->click();
  EXPECT_FALSE(dialog.isVisible());
  // The dialog ends with the code of the Yes button, which tells its caller that the values were
  // confirmed.
  EXPECT_EQ(dialog.result(), static_cast<int>(ui::Button::Yes));
  // One pair of field and value for the single row filled in. The spaces around the typed name are
  // gone, and the rows left empty are not listed.
  EXPECT_EQ(dialog.FCAmposBloqueo, QStringLiteral("NOM_EMPL=Pedro"));
  // The list the handler writes to ends with this test, so the handler must not outlive it.
  ui::application().OnException = nullptr;
}

}  // namespace
}  // namespace zentio::framework
