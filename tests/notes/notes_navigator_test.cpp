// The notes form worked through its navigator's own buttons, clicked where they are drawn: every button of the
// form is there to be clicked, a note is saved, walked through, edited, deleted, and a note being typed when the
// form is closed is saved or dropped as the user answers.

#include "notes_fixture.h"

#include "notes/notes_data.h"
#include "notes/notes_entry_points.h"
#include "notes/tfrmnotas.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/scripted_dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QToolButton>

namespace zentio::notes::testing {
namespace {

using ui::NavigateBtn;

// Works the notes form from inside a scripted modal handler, first with real mouse events on the
// navigator's buttons and then with a note left unposted when the form closes. The answers to the
// form's questions are queued before PGenerarNotas runs, since that call shows the form and runs
// the handler. What the handler does is checked twice: through the dataset's state while the form
// is open, and through row counts in the database once it has closed.
const QString kForm = QStringLiteral("FrmNmVorel");

// A click of the left button in the middle of the button, as the mouse gives it: a button squeezed to nothing
// cannot be hit.
void clickOn(ui::TZNavegador& navigator, NavigateBtn which) {
  QToolButton* button = navigator.button(which);
  // The position is in the button's own coordinates; mapToGlobal gives the matching screen
  // position that a mouse event also carries.
  const QPointF centre = QRectF(button->rect()).center();
  // A tool button clicks on release, and only if it was pressed before, so both events are needed.
  // The held buttons differ: the left one during the press, none after the release.
  QMouseEvent press(QEvent::MouseButtonPress, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent delivers at once, so the click's work is done when clickOn returns and callers can
  // check the dataset on the next line.
  QApplication::sendEvent(button, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, button->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(button, &release);
}

class NotesNavigatorTest : public NotesServerTest {};

TEST_P(NotesNavigatorTest, EveryButtonIsThereAndWorksTheNotes) {
  makeUser(QStringLiteral("ANA"), QStringLiteral("Ana Pérez"), QString(), QString());
  auto ana = login(QStringLiteral("ANA"));
  ui::ScopedScriptedDialogs dialogs;
  dialogs->answerModal([&](QDialog& dialog) {
    auto* nav = dialog.findChild<ui::TZNavegador*>(QStringLiteral("NavNotas"));
    ASSERT_NE(nav, nullptr);
    // A set size and a round of events let the layout settle before the buttons are measured.
    dialog.resize(640, 480);
    QApplication::processEvents();
    for (NavigateBtn b :
         {NavigateBtn::nbFirst, NavigateBtn::nbPrior, NavigateBtn::nbNext, NavigateBtn::nbLast, NavigateBtn::nbInsert,
          NavigateBtn::nbDelete, NavigateBtn::nbEdit, NavigateBtn::nbPost, NavigateBtn::nbCancel}) {
      SCOPED_TRACE(ui::TZNavegador::buttonName(b).toStdString());
      // isVisibleTo asks whether the button would show with the dialog, whatever the state of the
      // window itself.
      EXPECT_TRUE(nav->button(b)->isVisibleTo(&dialog));
      EXPECT_GE(nav->button(b)->width(), 16) << "squeezed";
      EXPECT_GE(nav->button(b)->height(), 16) << "squeezed";
    }
    db::DataSet& n = static_cast<TFrmNotas&>(dialog).data().QryGnNotas;
    for (const char* subject : {"Primera nota", "Segunda nota"}) {
      clickOn(*nav, NavigateBtn::nbInsert);
      // Stops the handler if the click did not start a new note, since the field writes below need
      // one.
      ASSERT_EQ(n.state(), db::DataSetState::Insert);
      n.fieldByName(QStringLiteral("TEM_NOTA")).setAsString(QString::fromUtf8(subject));
      clickOn(*nav, NavigateBtn::nbPost);
      EXPECT_EQ(n.state(), db::DataSetState::Browse);
    }
    // Reads the record the dataset is on at the time of each call; trimming keeps column padding
    // out of the comparisons.
    const auto subject = [&] { return n.fieldByName(QStringLiteral("TEM_NOTA")).asString().trimmed(); };
    // With two notes the walk needs no known order: next must leave the first subject, prior must
    // return to it, and last must differ from it again.
    clickOn(*nav, NavigateBtn::nbFirst);
    const QString first = subject();
    clickOn(*nav, NavigateBtn::nbNext);
    EXPECT_NE(subject(), first);
    clickOn(*nav, NavigateBtn::nbPrior);
    EXPECT_EQ(subject(), first);
    clickOn(*nav, NavigateBtn::nbLast);
    EXPECT_NE(subject(), first);
    clickOn(*nav, NavigateBtn::nbEdit);
    // This text is cancelled on the next click; the count of 0 at the end proves it never reached
    // the table.
    n.fieldByName(QStringLiteral("DES_NOT1")).setAsString(QStringLiteral("no se guarda"));
    clickOn(*nav, NavigateBtn::nbCancel);
    EXPECT_EQ(n.state(), db::DataSetState::Browse);
    // The dataset is still on the last note, so "revisada" goes there, and the delete below takes
    // the other one.
    clickOn(*nav, NavigateBtn::nbEdit);
    n.fieldByName(QStringLiteral("DES_NOT1")).setAsString(QStringLiteral("revisada"));
    clickOn(*nav, NavigateBtn::nbPost);
    clickOn(*nav, NavigateBtn::nbFirst);
    clickOn(*nav, NavigateBtn::nbDelete);
    dialog.reject();
  });
  // Queued now, used when the delete click inside the handler asks its question.
  dialogs->answerButton(ui::Button::Yes);  // "Desea Eliminar el Registro?"
  PGenerarNotas(nullptr, ana.get(), QStringLiteral("ANA"), kForm, QStringLiteral("Carnés"), {}, {}, {});
  // Two notes inserted and one deleted leave one, and it must be the edited one.
  EXPECT_EQ(count(QStringLiteral("SELECT RMT_NOTA FROM GN_NOTAS WHERE FOR_NOTA = 'FrmNmVorel'")), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT RMT_NOTA FROM GN_NOTAS WHERE DES_NOT1 = 'revisada'")), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT RMT_NOTA FROM GN_NOTAS WHERE DES_NOT1 = 'no se guarda'")), 0);
}

TEST_P(NotesNavigatorTest, ClosingWithANoteBeingTypedAsksWhetherToSaveIt) {
  makeUser(QStringLiteral("ANA"), QStringLiteral("Ana Pérez"), QString(), QString());
  auto ana = login(QStringLiteral("ANA"));
  // One way of answering the save question: the button pressed, whether the form then closes, and
  // how many rows hold the subject afterwards. The subjects differ, so the cases can share one
  // database.
  struct Case {
    const char* subject;
    ui::Button answer;
    bool closes;
    int saved;
  };
  for (const Case& c : {Case{"cancelada", ui::Button::Cancel, false, 0}, Case{"descartada", ui::Button::No, true, 0},
                        Case{"guardada", ui::Button::Yes, true, 1}}) {
    SCOPED_TRACE(c.subject);
    ui::ScopedScriptedDialogs dialogs;
    dialogs->answerModal([&](QDialog& dialog) {
      auto* nav = dialog.findChild<ui::TZNavegador*>(QStringLiteral("NavNotas"));
      db::DataSet& n = static_cast<TFrmNotas&>(dialog).data().QryGnNotas;
      nav->btnClick(NavigateBtn::nbInsert);
      n.fieldByName(QStringLiteral("TEM_NOTA")).setAsString(QString::fromLatin1(c.subject));
      // Closing with the insert still open raises the question, and the queued answer decides
      // whether this call really closes the form.
      dialog.reject();
      EXPECT_EQ(dialog.isVisible(), !c.closes);
      if (!c.closes) {
        EXPECT_EQ(n.state(), db::DataSetState::Insert) << "the typed note was dropped";
        // After Cancel the form is still open and no answer is left in the queue. Dropping the
        // insert first lets the second reject close it without asking again.
        n.cancel();
        dialog.reject();
      }
    });
    dialogs->answerButton(c.answer);
    PGenerarNotas(nullptr, ana.get(), QStringLiteral("ANA"), kForm, QStringLiteral("Carnés"), {}, {}, {});
    // Request 0 is the form being shown and request 1 the question, so at least two are needed
    // before the index is used.
    ASSERT_GE(dialogs->requests().size(), 2u);
    EXPECT_EQ(dialogs->requests()[1].text, QStringLiteral("¿Desea guardar los cambios del registro?"));
    EXPECT_EQ(count(QStringLiteral("SELECT RMT_NOTA FROM GN_NOTAS WHERE TEM_NOTA = '%1'").arg(c.subject)), c.saved);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, NotesNavigatorTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

}  // namespace
}  // namespace zentio::notes::testing
