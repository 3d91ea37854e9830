// The navigator: its twelve buttons, hints and images, the visible-button set, enabling by the dataset's state
// and position, and the delete confirmation through the dialogs service.

#include "ui/grid/tznavegador.h"
#include "platform/ui/widget_fixture.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace zentio::ui {
namespace {

using testing::RequestTable;
using enum NavigateBtn;

// Drives a TZNavegador the way a form would and reads the outcome from its buttons and from the
// dataset behind it. Tests that need data hang the navigator on a three-row RequestTable through
// setDataSource, then move the dataset or click a button. Buttons are reached by object name here
// or by enum value through button(). The lookup gives null for an unknown name, and callers
// dereference it at once, so the names must match exactly.
QToolButton* byName(TZNavegador& nav, const char* name) {
  return nav.findChild<QToolButton*>(QString::fromLatin1(name));
}

TEST(NavigatorTest, ANewNavigatorHasTheTwelveButtonsWithTheirHintsAndImages) {
  TZNavegador nav;
  nav.setObjectName(QStringLiteral("ZNvgdrFrm"));
  EXPECT_EQ(byName(nav, "nbFirst")->toolTip(), QStringLiteral("Primer Registro"));
  EXPECT_EQ(byName(nav, "nbCancelUpdates")->toolTip(), QStringLiteral("Cancelar Cambios"));
  EXPECT_EQ(nav.hints().size(), TZNavegador::kButtonCount);
  // Indexed by the numeric value of NavigateBtn, because the loop casts i to the enum; reordering
  // either side breaks the pairing.
  const char* images[] = {"PRIMERO", "ANTERIOR", "PROXIMO",  "ULTIMO",    "INSERTAR",        "BORRAR",
                          "EDITAR",  "APLICAR",  "CANCELAR", "REFRESCAR", "APLICAR CAMBIOS", "CANCELAR CAMBIOS"};
  for (int i = 0; i < TZNavegador::kButtonCount; ++i) {
    QToolButton* b = nav.button(static_cast<NavigateBtn>(i));
    SCOPED_TRACE(b->objectName().toStdString());
    EXPECT_EQ(b->property("imageName").toString(), QString::fromLatin1(images[i]));
    EXPECT_EQ(b->toolTip(), nav.hints().at(i));
    // Buttons sit edge to edge, 24 wide and 18 high: button 3 starts at x = 72.
    EXPECT_EQ(b->geometry(), QRect(24 * i, 0, 24, 18));
    // The two names with a blank have no image.
    EXPECT_EQ(b->icon().isNull(), i >= 10);
  }
}

TEST(NavigatorTest, HidingButtonsKeepsTheOthersHints) {
  TZNavegador nav;
  nav.setVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel});
  // The navigator is never shown, so isVisible() would be false for every button; isVisibleTo()
  // tells whether the button would appear once its parent does.
  EXPECT_FALSE(nav.button(nbRefresh)->isVisibleTo(&nav));
  EXPECT_TRUE(nav.button(nbPost)->isVisibleTo(&nav));
  for (int i = 0; i < TZNavegador::kButtonCount; ++i)
    EXPECT_EQ(nav.button(static_cast<NavigateBtn>(i))->toolTip(),
              TZNavegador::defaultHint(static_cast<NavigateBtn>(i)));
  // An empty entry does not blank the hint: the second button falls back to "Prior record". This
  // comes after the loop above, which needs the default hints still in place.
  nav.setHints({QStringLiteral("Primero"), QString()});
  EXPECT_EQ(nav.button(nbFirst)->toolTip(), QStringLiteral("Primero"));
  EXPECT_EQ(nav.button(nbPrior)->toolTip(), QStringLiteral("Prior record"));
}

TEST(NavigatorTest, ButtonsFollowTheDataSetStateAndPosition) {
  RequestTable table(3);
  TZNavegador nav;
  nav.setDataSource(&table.source);
  struct Case {
    const char* name;
    std::function<void()> run;
    // first prior next last insert delete edit post cancel refresh
    const char* enabled;
  };
  // The cases share one table and run in order, each starting where the previous one stopped.
  // "editing" begins on the last row, so first and prior stay on while next and last stay off,
  // giving 1100 before the editing flags.
  const Case cases[] = {
      {"first record", [&] { table.ds.first(); }, "0011111001"},
      {"middle", [&] { table.ds.next(); }, "1111111001"},
      {"last", [&] { table.ds.last(); }, "1100111001"},
      {"editing", [&] { table.ds.edit(); }, "1100110110"},
      {"appending",
       [&] {
         table.ds.cancel();
         table.ds.append();
       },
       "1100110110"},
      {"read-only",
       [&] {
         // Ends the append left open by the previous case before the dataset is made read-only.
         table.ds.cancel();
         table.ds.setReadOnly(true);
         table.ds.first();
         table.ds.close();
         // The reload leaves the cursor on the first of three rows, so next and last are enabled,
         // and refresh is the one other button left on.
         testing::loadRequests(table.ds, 3);
       },
       "0011000001"},
      {"closed", [&] { table.ds.close(); }, "0000000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
    // The flag strings hold ten characters, so the last two of the twelve buttons are left out;
    // going on to them would run off the text.
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(nav.button(static_cast<NavigateBtn>(i))->isEnabled(), c.enabled[i] == '1')
          << TZNavegador::buttonName(static_cast<NavigateBtn>(i)).toStdString();
  }
}

TEST(NavigatorTest, DeleteAsksThroughTheDialogsUnlessConfirmationIsOff) {
  struct Case {
    const char* name;
    bool confirm;
    std::optional<Button> answer;
    int recordsLeft;
  };
  const Case cases[] = {{"answer OK", true, Button::Ok, 2},
                        {"answer Cancel", true, Button::Cancel, 3},
                        {"no confirmation", false, std::nullopt, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RequestTable table(3);
    TZNavegador nav;
    nav.setDataSource(&table.source);
    nav.setConfirmDelete(c.confirm);
    // Created per case, so the request count below starts from zero each time.
    ScopedScriptedDialogs dialogs;
    if (c.answer) dialogs->answerButton(*c.answer);
    byName(nav, "nbDelete")->click();
    EXPECT_EQ(table.ds.recordCount(), c.recordsLeft);
    // Must stop the test on a mismatch, since requests()[0] is read next.
    ASSERT_EQ(dialogs->requests().size(), c.confirm ? 1u : 0u);
    if (c.confirm) {
      EXPECT_EQ(dialogs->requests()[0].icon, MessageIcon::Question);
      EXPECT_EQ(dialogs->requests()[0].buttons, (std::vector<Button>{Button::Ok, Button::Cancel}));
    }
  }
}

TEST(NavigatorTest, AFailingActionReachesTheApplicationHandler) {
  RequestTable table(3);
  TZNavegador nav;
  nav.setDataSource(&table.source);
  table.ds.BeforeInsert = [](db::DataSet&) { throw Exception(QStringLiteral("Sin derecho a insertar")); };
  QStringList shown;
  // The handler holds a reference to the local list, so it has to be removed before the test
  // returns; application() outlives both.
  application().OnException = [&](const std::exception& e) { shown << exceptionMessage(e); };
  nav.setTag(1);
  byName(nav, "nbInsert")->click();
  application().OnException = nullptr;
  EXPECT_EQ(shown, QStringList{QStringLiteral("Sin derecho a insertar")});
  // BeforeInsert threw before the dataset changed state, so no half-begun insert remains.
  EXPECT_EQ(table.ds.state(), db::DataSetState::Browse);
  EXPECT_EQ(nav.tag(), 1);
}

}  // namespace
}  // namespace zentio::ui
