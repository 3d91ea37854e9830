// The lookup button on its own: its published defaults, the lists it owns, and a click that runs only the
// host's handler, with the handler's errors going to the application's error handler.

#include "framework/tzpfield.h"

#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// A fresh button, left untouched, must show the starting values of size, caption, tag, icon, data
// links and lists. Being const, it is read through the const accessors.
TEST(TZPFieldTest, StartsWithTheSystemsDefaults) {
  const TZPField button;
  EXPECT_EQ(button.size(), QSize(24, 21));
  EXPECT_EQ(button.titulo(), QStringLiteral(" Lista de Valores "));
  EXPECT_EQ(button.tag(), 0) << "the list opens filled";
  EXPECT_FALSE(button.icon().isNull());
  EXPECT_EQ(button.dataSet(), nullptr);
  EXPECT_EQ(button.servidor(), nullptr);
  // Pairs a list with its name, so that a failure in the loop tells which list was not empty.
  struct Case {
    const char* name;
    const QStringList& list;
  };
  const std::vector<Case> lists = {{"SQL", button.sql()},
                                   {"Variables", button.variables()},
                                   {"Destino", button.destino()},
                                   {"Valores", button.valores()},
                                   {"Titulos", button.titulos()}};
  for (const Case& c : lists) EXPECT_TRUE(c.list.isEmpty()) << c.name;
  EXPECT_TRUE(button.lookUpField().isEmpty());
  EXPECT_TRUE(button.lookUpValue().isEmpty());
}

TEST(TZPFieldTest, OwnsCopiesOfItsLists) {
  TZPField button;
  QStringList lines{QStringLiteral("SELECT COD_EMPL FROM BI_EMPLE")};
  button.setSQL(lines);
  lines.append(QStringLiteral("WHERE COD_EMPR = 1"));
  EXPECT_EQ(button.sql().size(), 1) << "a later change of the caller's list does not reach the button";
  // The non-const accessor hands out the button's own list, so this append lasts: one line plus
  // one makes two.
  button.sql().append(QStringLiteral("WHERE COD_EMPR = 2"));
  EXPECT_EQ(button.sql().size(), 2);
  // Handing one button's list to another must copy it: the source is cleared afterwards, and the
  // other still holds both lines.
  TZPField other;
  other.setVariables(button.sql());
  button.sql().clear();
  EXPECT_EQ(other.variables().size(), 2);
}

TEST(TZPFieldTest, AClickRunsOnlyTheHostsHandler) {
  // Records the dialogs asked for while it is in scope; the empty request list below covers both
  // clicks.
  ui::ScopedScriptedDialogs dialogs;
  TZPField button;
  button.click();  // no handler: nothing at all happens
  int clicks = 0;
  TZPField* seen = nullptr;
  button.OnClick = [&](TZPField& b) {
    ++clicks;
    seen = &b;
  };
  button.click();
  EXPECT_EQ(clicks, 1);
  // Comparing addresses shows that the handler received this very button and not a copy.
  EXPECT_EQ(seen, &button);
  EXPECT_TRUE(dialogs->requests().empty()) << "the button itself opens no list";
  EXPECT_TRUE(button.valores().isEmpty());
}

TEST(TZPFieldTest, TheHandlersErrorsReachTheApplicationsErrorHandler) {
  QStringList shown;
  ui::application().OnException = [&](const std::exception& e) { shown << QString::fromUtf8(e.what()); };
  TZPField button;
  button.OnClick = [](TZPField&) { throw Exception(QStringLiteral("Debe seleccionar la empresa")); };
  button.click();
  // The second click fails with Abort. Comparing the whole list at the end checks both clicks at
  // once: the first adds its message, the second adds nothing.
  button.OnClick = [](TZPField&) { Abort(); };
  button.click();
  // The application object outlives this test, while the handler refers to the local list, so it
  // has to be removed before that list goes away.
  ui::application().OnException = nullptr;
  EXPECT_EQ(shown, QStringList{QStringLiteral("Debe seleccionar la empresa")}) << "Abort stays silent";
}

}  // namespace
}  // namespace zentio::framework
