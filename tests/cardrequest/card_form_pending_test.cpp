// What the card screen does with a record being typed, offscreen against the real server on both engines: the
// print controls refuse to run over it without ending anything or losing it, closing the screen asks whether to
// save it, the notes button checks it first, and a save the server refused and then cancelled leaves the stored
// record on screen.

#include "card_form_fixture.h"

#include "data/forms/treconcileerrorform.h"
#include "framework/tfrmformamaestro.h"
#include "framework/tzpfield.h"
#include "notes/tznotas.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbmemo.h"
#include "ui/controls/tdbradiogroup.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/suite_colors.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <utility>

namespace zentio::cardrequest::testing {
namespace {

using ui::NavigateBtn;

// Compared whole with errors(), so a change of wording in the screen must be made here too.
const QString kPending = QStringLiteral(
    "Hay cambios pendientes que deben ser aplicados y/o cancelados antes de continuar. Valide por favor.");

// Each test here begins with the requests of the current company already listed and the screen in
// browse.
class CardFormPendingTest : public CardFormTest {
 protected:
  void SetUp() override {
    CardFormTest::SetUp();
    // A skip or a failed assertion in the base SetUp returns only from that function. Without this
    // check the lines below would use a form that was never made.
    if (IsSkipped() || HasFatalFailure()) return;
    form().resize(1000, 700);
    queryRequests();
  }
  void press(NavigateBtn which) {
    QToolButton* button = form().ZNvgdrFrm->button(which);
    // Qt ignores click() on a disabled button, so without this check the press would do nothing
    // and the test would fail later for an unclear reason. The assertion ends only this helper,
    // not the test that called it.
    ASSERT_TRUE(button->isEnabled()) << ui::TZNavegador::buttonName(which).toStdString() << " is disabled";
    button->click();
  }
  // Reads the database and not the dataset, so it shows what was really saved and not what is
  // being typed. The format 'f' with no decimals writes the identification in full: by default
  // 1234567 would become 1.23457e+06. Trimming keeps padding out of the comparisons.
  QString storedObservation(double identification) {
    return scalar(QStringLiteral("SELECT OBS_ERVA FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL = %1")
                      .arg(QString::number(identification, 'f', 0)))
        .toDisplayString()
        .trimmed();
  }
  // Also moves the dataset to its first row, which the caller's later steps start from.
  double firstPerson() {
    db::DataSet& requests = dtm().QryNmVorel;
    requests.first();
    return field(QStringLiteral("COD_EMPL")).asFloat();
  }
};

// Each control gets its own new record, and three things must hold after its use: one message, the
// dataset still in insert, and the typed text unchanged.
TEST_P(CardFormPendingTest, PrintingWithARecordInInsertKeepsTheRecordAndSaysWhy) {
  framework::TfrmFormaMaestro& f = form();
  const std::vector<std::pair<const char*, std::function<void()>>> controls{
      {"spbReporte", [&] { f.spbReporte->click(); }},
      {"spbPreview", [&] { f.spbPreview->click(); }},
      {"Imprimir3", [&] { f.Imprimir3->trigger(); }},
      {"Imprimir1", [&] { f.Imprimir1->trigger(); }},
      {"PrepararPgina1", [&] { f.PrepararPgina1->trigger(); }}};
  for (const auto& [name, use] : controls) {
    SCOPED_TRACE(name);
    // The list must hold exactly one message per control, so the one from the previous round has
    // to go.
    clearErrors();
    press(NavigateBtn::nbInsert);
    ASSERT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Insert);
    field(QStringLiteral("OBS_ERVA")).setAsString(QStringLiteral("typed before printing"));
    // The refusal has to reach the application's handler; an exception that escaped the click
    // would fail here.
    EXPECT_NO_THROW(use());
    EXPECT_EQ(errors(), QStringList{kPending});
    EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Insert) << "the record in insert was lost";
    EXPECT_EQ(field(QStringLiteral("OBS_ERVA")).asString(), QStringLiteral("typed before printing"));
    // Gives up the record so that the next control starts from browse.
    press(NavigateBtn::nbCancel);
  }
}

// No field is changed here: being in edit is enough for the button to refuse.
TEST_P(CardFormPendingTest, TheNotesButtonChecksForARecordBeingTyped) {
  press(NavigateBtn::nbEdit);
  EXPECT_NO_THROW(form().NotasZentio->click());
  EXPECT_EQ(errors(), QStringList{kPending});
  EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Edit);
  press(NavigateBtn::nbCancel);
}

TEST_P(CardFormPendingTest, ClosingWithARecordBeingEditedAsksWhetherToSaveIt) {
  const double person = firstPerson();
  // Read once before the cases; the data outlives each restart of the screen, so it stays the
  // value to compare with.
  const QString before = storedObservation(person);
  struct Case {
    const char* name;
    ui::Button answer;
    bool closes;
    bool saved;
  };
  // "yes" comes last because it alone changes the stored text. "cancel" and "no" must both find
  // the value in before, while "yes" must find "escrito antes de cerrar (yes)".
  for (const Case& c : {Case{"cancel", ui::Button::Cancel, false, false}, Case{"no", ui::Button::No, true, false},
                        Case{"yes", ui::Button::Yes, true, true}}) {
    SCOPED_TRACE(c.name);
    // A case may leave the form closed, so each one gets a new screen, which starts with an empty
    // list and has to be queried again.
    startAs(kUser, QStringLiteral("D"));
    form().resize(1000, 700);
    form().show();
    queryRequests();
    ASSERT_TRUE(dtm().QryNmVorel.locate(QStringLiteral("COD_EMPL"), db::Variant(person)));
    press(NavigateBtn::nbEdit);
    const QString typed = QStringLiteral("escrito antes de cerrar (%1)").arg(QLatin1String(c.name));
    field(QStringLiteral("OBS_ERVA")).setAsString(typed);
    // Empties the record of dialogs, so that the single request expected below is the one asked by
    // close().
    dialogs().clear();
    dialogs().answerButton(c.answer);
    // close() returns false when the window refuses to close, which is what the "cancel" answer
    // must bring about.
    EXPECT_EQ(form().close(), c.closes);
    ASSERT_EQ(dialogs().requests().size(), 1u);
    EXPECT_EQ(dialogs().requests().front().text, QStringLiteral("¿Desea guardar los cambios del registro?"));
    EXPECT_EQ(form().isVisible(), !c.closes);
    EXPECT_EQ(storedObservation(person), c.saved ? typed : before);
    if (!c.closes) {
      EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Edit) << "the typed record was dropped";
      EXPECT_EQ(field(QStringLiteral("OBS_ERVA")).asString(), typed);
      // The screen stayed open with the record in edit; this ends the edit before the next startAs
      // destroys the form.
      press(NavigateBtn::nbCancel);
    } else {
      EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
    }
  }
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
}

// The counterpart of the test above: in browse no answer is queued, and any question at all fails
// the test.
TEST_P(CardFormPendingTest, ClosingWithNothingTypedAsksNothing) {
  form().show();
  dialogs().clear();
  EXPECT_TRUE(form().close());
  EXPECT_TRUE(dialogs().requests().empty());
}

TEST_P(CardFormPendingTest, CancellingARefusedSaveShowsTheStoredRecord) {
  const auto rows = [&](const QString& sql) { return scalar(sql).toInt(); };
  // The lowest and the highest card number of the company. With 10 and 25, the record of 25 is
  // changed to 10, which another request already holds, so the server has to refuse it.
  const int taken = rows(QStringLiteral("SELECT MIN(NRO_CARN) FROM NM_VOREL WHERE COD_EMPR = 1"));
  const int stored = rows(QStringLiteral("SELECT MAX(NRO_CARN) FROM NM_VOREL WHERE COD_EMPR = 1"));
  // Were they equal, the edit below would change nothing and no refusal would come.
  ASSERT_NE(taken, stored);
  ASSERT_TRUE(dtm().QryNmVorel.locate(QStringLiteral("NRO_CARN"), db::Variant(stored)));
  press(NavigateBtn::nbEdit);
  field(QStringLiteral("NRO_CARN")).setAsInteger(taken);
  // The reconcile dialog is closed with its Cancel button.
  dialogs().answerModal([](QDialog& reconcile) {
    ASSERT_NE(dynamic_cast<data::TReconcileErrorForm*>(&reconcile), nullptr);
    reconcile.findChild<QAbstractButton*>(QStringLiteral("CancelBtn"))->click();
  });
  // The reconcile dialog runs inside this click, which is why its answer had to be queued first.
  press(NavigateBtn::nbPost);
  ASSERT_EQ(errors().size(), 1) << "the refusal is shown";
  // The card number is named, by its column or by its label.
  EXPECT_TRUE(errors().front().contains(QStringLiteral("NRO_CARN"), Qt::CaseInsensitive) ||
              errors().front().contains(QStringLiteral("Carné"), Qt::CaseInsensitive))
      << errors().front().toStdString();
  EXPECT_EQ(form().DBEdit1->text(), QString::number(taken)) << "the refused value stays to be corrected";
  press(NavigateBtn::nbCancel);
  EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
  EXPECT_EQ(field(QStringLiteral("NRO_CARN")).asInteger(), stored);
  // The field and the control are checked apart, since the edit box could go on showing the
  // refused number after the dataset had its old one back.
  EXPECT_EQ(form().DBEdit1->text(), QString::number(stored));
  // A change left over here would be sent again with the next save.
  EXPECT_EQ(dtm().QryNmVorel.changeCount(), 0);
  // Had the refused save gone through, the old number would be gone and the count would be 0.
  EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1 AND NRO_CARN = %1").arg(stored)), 1);
}

// Looking at requests changes none: the record view shown from the grid (button, double click, menu) and the
// navigator walking the requests leave every request in browse, nothing to send, and no request stamped as changed
// by the user when the screen closes.
TEST_P(CardFormPendingTest, ViewingRequestsInTheRecordViewChangesNone) {
  // Marks every request with a user other than the screen's, so that any stamp made later stands
  // out. It runs before the query so that the screen loads the marked rows.
  execute(QStringLiteral("UPDATE NM_VOREL SET ACT_USUA = 'OTRO' WHERE COD_EMPR = 1"));
  form().resize(1000, 700);
  form().show();
  form().activateWindow();
  QApplication::setActiveWindow(&form());
  queryRequests();
  ASSERT_GT(dtm().QryNmVorel.recordCount(), 2);
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Forma / Tabla", [this] { form().SpeedButton1->click(); }},
      {"double click",
       [this] {
         // On a cell of the reason, through the grid's own mouse handling.
         ui::TZentioDBgrid& grid = *form().DBGFrm;
         int column = 0;
         while (column < grid.model()->columnCount() && grid.columnField(column)->fieldName() != "MOT_SOLI") ++column;
         // Falls back to the second column when the grid does not show the reason.
         if (column == grid.model()->columnCount()) column = 1;
         const QRect cell = grid.visualRect(grid.model()->index(0, column));
         // The events go to the viewport because an item view takes its mouse input there, in the
         // viewport's coordinates.
         QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
         QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
       }},
      {"Tabla", [this] { form().Tabla1->trigger(); }},
  };
  for (const auto& [name, show] : ways) {
    SCOPED_TRACE(name);
    // The button switches between the two views, so it is pressed only when the record view is
    // showing; each way then starts from the grid.
    if (form().ScBFrm->isVisible()) form().SpeedButton1->click();
    ASSERT_FALSE(form().ScBFrm->isVisible());
    dtm().QryNmVorel.first();
    show();
    // Lets queued events run, so that an edit started late by a control would be seen by the
    // checks below.
    QApplication::processEvents();
    ASSERT_TRUE(form().ScBFrm->isVisible());
    // The state is checked before each of the three moves and once more after the last one.
    for (int step = 0; step < 3; ++step) {
      EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse) << "step " << step;
      press(NavigateBtn::nbNext);
      QApplication::processEvents();
    }
    EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
    EXPECT_EQ(dtm().QryNmVorel.changeCount(), 0);
  }
  // The text after << is evaluated only on failure, when there is a request for front() to return.
  EXPECT_TRUE(dialogs().requests().empty()) << dialogs().requests().front().text.toStdString();
  ASSERT_TRUE(form().close());
  // Read after the close, so a stamp written while leaving the screen counts too.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1 AND ACT_USUA <> 'OTRO'")).toInt(),
            0);
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
}

// Leaving the screen is told to the server, which keeps the session as it was: the screen shown again on it lists
// and saves requests as before.
TEST_P(CardFormPendingTest, TheScreenShownAgainAfterItsCloseStillWorks) {
  form().resize(1000, 700);
  form().show();
  ASSERT_TRUE(form().close());
  // The same form is shown again, without startAs, so it has to work on the session it already
  // had.
  form().show();
  // From here on only errors of the query and the save count, not those of closing or showing the
  // form.
  clearErrors();
  queryRequests();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  ASSERT_FALSE(dtm().QryNmVorel.isEmpty());
  const double person = firstPerson();
  ASSERT_TRUE(dtm().QryNmVorel.locate(QStringLiteral("COD_EMPL"), db::Variant(person)));
  press(NavigateBtn::nbEdit);
  field(QStringLiteral("OBS_ERVA")).setAsString(QStringLiteral("después de volver"));
  // Saves through the navigator as the user does; the last check then reads the text back from the
  // database.
  press(NavigateBtn::nbPost);
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  EXPECT_EQ(storedObservation(person), QStringLiteral("después de volver"));
}

// The auditor may look but not change: the record view says so, and its photo buttons are off; the maintenance
// user gets the same view writable.
TEST_P(CardFormPendingTest, TheRecordViewOfAUserWhoMayNotEditLooksReadOnly) {
  struct Case {
    const char* user;
    const char* type;
    bool writable;
  };
  // Both users go through the same controls, so a view that is locked, or writable, for everybody
  // fails one of the cases.
  for (const Case& c : {Case{"AUDITOR", "A", false}, Case{"DNOMINA", "D", true}}) {
    SCOPED_TRACE(c.user);
    startAs(QString::fromLatin1(c.user), QString::fromLatin1(c.type));
    form().resize(1000, 700);
    queryRequests();
    ASSERT_FALSE(dtm().QryNmVorel.isEmpty());
    gotoRequest(field(QStringLiteral("COD_EMPL")).asFloat());
    // Taken anew in each round, because startAs destroys the form that an earlier reference
    // pointed to.
    TFrmNmVorel& f = form();
    for (ui::TDBEdit* edit : {f.DBEdtCodEmpl, f.DBEdit1}) {
      SCOPED_TRACE(edit->objectName().toStdString());
      // Lock and colour must agree: read-only and grey for type "A", writable and white for type
      // "D".
      EXPECT_EQ(edit->isReadOnly(), !c.writable);
      EXPECT_EQ(edit->color(), c.writable ? ui::colors::clWhite : ui::colors::kReadOnlyGrey);
    }
    for (ui::TDBMemo* memo : {f.DBMemMotSoli, f.DBMemo1, f.DBMemo2}) {
      SCOPED_TRACE(memo->objectName().toStdString());
      EXPECT_EQ(memo->isReadOnly(), !c.writable);
      EXPECT_EQ(memo->color(), c.writable ? ui::colors::clWhite : ui::colors::kReadOnlyGrey);
    }
    // Buttons and radio groups have no read-only look to check, so for them the right shows in
    // whether they are enabled.
    EXPECT_EQ(f.SpdBtnFoto->isEnabled(), c.writable);
    EXPECT_EQ(f.ExpFoto->isEnabled(), c.writable);
    EXPECT_EQ(f.ZPFCodEmpl->isEnabled(), c.writable);
    EXPECT_EQ(f.DBRgrTipRegi->isEnabled(), c.writable);
    EXPECT_EQ(f.DBRgrTipCarn->isEnabled(), c.writable);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  }
}

// A TEST_P body runs only through an instantiation; without this line none of the tests above
// would be executed.
CARD_FORM_BOTH_ENGINES(CardFormPendingTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
