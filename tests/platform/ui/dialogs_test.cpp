// The message shortcuts and the service slot.

#include "dialogs/dialogs.h"
#include "ui/services/application.h"
#include "ui/services/qt_dialogs.h"
#include "ui/services/scripted_dialogs.h"

#include "platform/ui/ui_print.h"

#include <gtest/gtest.h>

#include <functional>

namespace zentio::ui {
namespace {

// The title is shared by the whole process, so the one found is put back after each test.
class TitledApplication : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = application().title();
    application().setTitle(QStringLiteral("GESTION ADMON. DE REC. HUMANOS"));
  }
  void TearDown() override { application().setTitle(saved_); }

 private:
  QString saved_;
};

// One message shortcut with what it must ask for. The call takes the base Dialogs, so the shortcut
// runs through the same interface the forms use.
struct ShortcutCase {
  const char* name;
  std::function<void(Dialogs&, const QString& caption)> call;
  MessageIcon icon;
  std::vector<Button> buttons;
};

using DialogsShortcuts = TitledApplication;

TEST_F(DialogsShortcuts, AskWithTheirIconButtonsAndCaption) {
  const std::vector<ShortcutCase> cases = {
      {"information",
       [](Dialogs& d, const QString& c) { d.information(QStringLiteral("Texto"), c); },
       MessageIcon::Information,
       {Button::Ok}},
      {"warning",
       [](Dialogs& d, const QString& c) { d.warning(QStringLiteral("Texto"), c); },
       MessageIcon::Warning,
       {Button::Ok}},
      {"error",
       [](Dialogs& d, const QString& c) { d.error(QStringLiteral("Texto"), c); },
       MessageIcon::Error,
       {Button::Ok}},
      {"confirm",
       [](Dialogs& d, const QString& c) { d.confirm(QStringLiteral("Texto"), c); },
       MessageIcon::Question,
       {Button::Yes, Button::No}},
  };
  for (const auto& shortcut : cases) {
    // An empty caption falls back to the application's title, and a given one is used as it is.
    // Every shortcut is tried both ways.
    for (const QString& given : {QString(), QStringLiteral("Otro título")}) {
      SCOPED_TRACE(std::string(shortcut.name) + " caption \"" + given.toStdString() + "\"");
      ScriptedDialogs dialogs;
      // The answer has to be queued before the call, and the first button is a valid answer for
      // each of the shortcuts.
      dialogs.answerButton(shortcut.buttons.front());
      shortcut.call(dialogs, given);
      ASSERT_EQ(dialogs.requests().size(), 1u);
      const DialogRequest& asked = dialogs.requests().front();
      EXPECT_EQ(asked.kind, RequestKind::Message);
      EXPECT_EQ(asked.text, QStringLiteral("Texto"));
      EXPECT_EQ(asked.caption, given.isEmpty() ? QStringLiteral("GESTION ADMON. DE REC. HUMANOS") : given);
      EXPECT_EQ(asked.icon, shortcut.icon);
      EXPECT_EQ(asked.buttons, shortcut.buttons);
    }
  }
}

// Leaving the question with Esc counts as a refusal, so a caller that deletes on true needs no
// check of its own for it.
TEST_F(DialogsShortcuts, ConfirmIsTrueOnlyForYes) {
  struct Case {
    const char* name;
    std::function<void(ScriptedDialogs&)> answer;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"Yes", [](ScriptedDialogs& d) { d.answerButton(Button::Yes); }, true},
      {"No", [](ScriptedDialogs& d) { d.answerButton(Button::No); }, false},
      {"Esc", [](ScriptedDialogs& d) { d.answerCancel(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    c.answer(dialogs);
    EXPECT_EQ(dialogs.confirm(QStringLiteral("Eliminar Registro ?")), c.expected);
  }
}

TEST(DialogsOpenFile, AsksForOneFileAndGivesIt) {
  ScriptedDialogs dialogs;
  // Answers are used in the order given: the first call gets the file and the second is cancelled.
  dialogs.answerFiles({QStringLiteral("/tmp/foto.jpg")}).answerCancel();
  FileRequest request;
  // Asking for several files has no effect here: openFile turns the flag off in the request it
  // passes on, as its result holds one path.
  request.multiple = true;
  EXPECT_EQ(dialogs.openFile(request), QStringLiteral("/tmp/foto.jpg"));
  EXPECT_FALSE(dialogs.requests().front().file.multiple);
  // Cancelling gives an empty optional, not an empty path.
  EXPECT_EQ(dialogs.openFile(request), std::nullopt);
}

// With Yes, No and Cancel together, Cancel wins over No. Abort, Retry and Ignore offer neither and
// are more than one, so Esc has no button to stand for, and the same holds for an empty list.
TEST(EscapeButton, IsCancelThenNoThenTheOnlyButton) {
  struct Case {
    std::vector<Button> buttons;
    Button expected;
  };
  const std::vector<Case> cases = {
      {{Button::Ok}, Button::Ok},
      {{Button::Ok, Button::Cancel}, Button::Cancel},
      {{Button::Yes, Button::No}, Button::No},
      {{Button::Yes, Button::No, Button::Cancel}, Button::Cancel},
      {{Button::Abort, Button::Retry, Button::Ignore}, Button::None},
      {{}, Button::None},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeButton(c.buttons), c.expected) << c.buttons.size() << " buttons";
  }
}

TEST(DialogsService, IsTheQtOneUntilAnotherIsInstalledAndSwapsBack) {
  // Installing a null service brings back the Qt one. Whatever was installed before is kept to be
  // put back at the end.
  auto previous = setDialogs(nullptr);
  EXPECT_NE(dynamic_cast<QtDialogs*>(&dialogs()), nullptr);

  auto scripted = std::make_unique<ScriptedDialogs>();
  ScriptedDialogs* installed = scripted.get();
  // setDialogs hands over the service it replaces, so the caller owns it and can install it again
  // later.
  auto replaced = setDialogs(std::move(scripted));
  EXPECT_NE(dynamic_cast<QtDialogs*>(replaced.get()), nullptr);
  EXPECT_EQ(&dialogs(), installed);

  auto back = setDialogs(std::move(replaced));
  EXPECT_EQ(back.get(), installed);
  EXPECT_NE(dynamic_cast<QtDialogs*>(&dialogs()), nullptr);
  setDialogs(std::move(previous));
}

// The outer service is a scripted one too, so the test can tell that the same object comes back
// and not merely one of the same type.
TEST(DialogsService, ScopedScriptedDialogsPutsThePreviousServiceBack) {
  auto outer = std::make_unique<ScriptedDialogs>();
  ScriptedDialogs* outerService = outer.get();
  auto previous = setDialogs(std::move(outer));
  {
    ScopedScriptedDialogs scoped;
    EXPECT_EQ(&dialogs(), &*scoped);
    // Queued on the inner service, which is the one that takes the call below through dialogs().
    // The outer one must not see any request.
    scoped->answerButton(Button::Ok);
    dialogs().information(QStringLiteral("Dentro"));
    EXPECT_EQ(scoped->requests().size(), 1u);
  }
  EXPECT_EQ(&dialogs(), outerService);
  EXPECT_TRUE(outerService->requests().empty());
  // The returned outer service is not kept, so it is destroyed here and outerService must not be
  // used after this line.
  setDialogs(std::move(previous));
}

}  // namespace
}  // namespace zentio::ui
