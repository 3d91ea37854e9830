// The Qt message box built for a request, driven without a modal loop: shown, then pressed or escaped.

#include "ui/services/qt_dialogs.h"
#include "ui/services/application.h"

#include <QPushButton>
#include <QTest>

#include "platform/ui/ui_print.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zentio::ui {
namespace {

// Positions are mapped into the box's own coordinates, so buttons nested in an inner container
// compare on one scale. The box must be shown first, because the layout gives the buttons their
// places. Each button has to be a QPushButton: the cast gives null for another kind, and the sort
// reads through the pointer.
std::vector<QPushButton*> buttonsLeftToRight(QMessageBox& box) {
  std::vector<QPushButton*> buttons;
  for (QAbstractButton* button : box.buttons()) buttons.push_back(qobject_cast<QPushButton*>(button));
  std::sort(buttons.begin(), buttons.end(), [&box](QPushButton* a, QPushButton* b) {
    return a->mapTo(&box, QPoint()).x() < b->mapTo(&box, QPoint()).x();
  });
  return buttons;
}

QStringList namesOf(const std::vector<QPushButton*>& buttons) {
  QStringList names;
  for (const auto* button : buttons) names << button->objectName();
  return names;
}

// One request and what the box must do with it. Button::None in defaultButton leaves the choice of
// default to the builder; in onEscape it means that Esc has to leave the box open.
struct BoxCase {
  const char* name;
  std::vector<Button> buttons;
  Button defaultButton;
  QStringList shownNames;
  QString defaultName;
  Button onEscape;
};

// Without a default named, the first button takes that part: Yes and No give Yes. Esc answers
// Cancel where it is offered, otherwise No, otherwise the lone Ok; Abort, Retry and Ignore offer
// none of these, so Esc does nothing. The rows also hold the order asked against Qt's habit of
// sorting buttons by role.
TEST(QtMessageBox, ShowsTheButtonsInTheOrderAskedWithDefaultAndEscape) {
  const std::vector<BoxCase> cases = {
      {"ok", {Button::Ok}, Button::None, {"OK"}, "OK", Button::Ok},
      {"yes no", {Button::Yes, Button::No}, Button::None, {"Yes", "No"}, "Yes", Button::No},
      {"no yes, default no", {Button::No, Button::Yes}, Button::No, {"No", "Yes"}, "No", Button::No},
      {"yes no cancel, default cancel",
       {Button::Yes, Button::No, Button::Cancel},
       Button::Cancel,
       {"Yes", "No", "Cancel"},
       "Cancel",
       Button::Cancel},
      {"cancel before ok", {Button::Cancel, Button::Ok}, Button::Ok, {"Cancel", "OK"}, "OK", Button::Cancel},
      {"abort retry ignore",
       {Button::Abort, Button::Retry, Button::Ignore},
       Button::Retry,
       {"Abort", "Retry", "Ignore"},
       "Retry",
       Button::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = buildMessageBox(
        {QStringLiteral("¿Continuar?"), QStringLiteral("Título"), MessageIcon::Question, c.buttons, c.defaultButton});
    // Showing runs the layout, without which buttonsLeftToRight would compare buttons not yet
    // placed.
    box->show();
    EXPECT_EQ(namesOf(buttonsLeftToRight(*box)), c.shownNames);
    // Fatal, because the next check reads through the pointer.
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->objectName(), c.defaultName);

    QTest::keyClick(box.get(), Qt::Key_Escape);
    if (c.onEscape == Button::None) {
      EXPECT_TRUE(box->isVisible()) << "Esc must not close a box without Cancel or No";
      // Esc left this box open, so it is put away by hand before the next row.
      box->hide();
    } else {
      EXPECT_FALSE(box->isVisible());
      EXPECT_EQ(answerOf(*box), c.onEscape);
    }
  }
}

// The same four buttons are offered for each press, so an answer that did not depend on the button
// pressed would fail in some rows.
TEST(QtMessageBox, AnswersThePressedButton) {
  const std::vector<std::pair<Button, QString>> cases = {
      {Button::Yes, "Yes"}, {Button::No, "No"}, {Button::Cancel, "Cancel"}, {Button::YesToAll, "YesToAll"}};
  for (const auto& [pressed, name] : cases) {
    SCOPED_TRACE(name.toStdString());
    auto box = buildMessageBox({QStringLiteral("Texto"),
                                {},
                                MessageIcon::Question,
                                {Button::Yes, Button::YesToAll, Button::No, Button::Cancel}});
    box->show();
    // The button is found by object name, which stays in English whatever text the button shows.
    auto* push = box->findChild<QPushButton*>(name);
    ASSERT_NE(push, nullptr);
    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(answerOf(*box), pressed);
  }
}

// The requests have an empty caption, and the window title then falls back to the application's
// title.
TEST(QtMessageBox, CarriesIconCaptionAndTheSystemsButtonTexts) {
  struct Case {
    MessageIcon icon;
    QMessageBox::Icon expected;
  };
  const std::vector<Case> cases = {{MessageIcon::None, QMessageBox::NoIcon},
                                   {MessageIcon::Information, QMessageBox::Information},
                                   {MessageIcon::Warning, QMessageBox::Warning},
                                   {MessageIcon::Error, QMessageBox::Critical},
                                   {MessageIcon::Question, QMessageBox::Question}};
  // The application object is shared by the tests of this program, so its title is kept here to be
  // put back at the end.
  const QString savedTitle = application().title();
  application().setTitle(QStringLiteral("Solicitud Generación de Carné"));
  for (const auto& c : cases) {
    auto box = buildMessageBox({QStringLiteral("Texto"), {}, c.icon, {Button::Yes, Button::No}});
    EXPECT_EQ(box->icon(), c.expected);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Solicitud Generación de Carné"));
    EXPECT_EQ(box->text(), QStringLiteral("Texto"));
    // The object name stays "Yes" while the text is Spanish; the ampersand marks the shortcut
    // letter.
    EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("Yes"))->text(), QStringLiteral("&Sí"));
    EXPECT_EQ(box->findChild<QPushButton*>(QStringLiteral("No"))->text(), QStringLiteral("&No"));
  }
  // The checks above are EXPECTs, which carry on after a failed comparison, so the title is put
  // back then too.
  application().setTitle(savedTitle);
}

// The form is name|patterns|name|patterns. Semicolons between patterns become spaces, and *.*
// becomes *, which in Qt also matches names without a dot. A name with no pattern after it, or an
// empty one, gives no filter. A name that already shows its pattern gets it appended again, as
// "Texto (*.txt) (*.txt)" shows.
TEST(QtFileFilter, TranslatesTheSuitesFilterForm) {
  struct Case {
    QString suite;
    QStringList qt;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"Imágenes|*.jpg;*.bmp|Todos|*.*", {"Imágenes (*.jpg *.bmp)", "Todos (*)"}},
      {"Texto (*.txt)|*.txt", {"Texto (*.txt) (*.txt)"}},
      {"Excel|*.xlsx| Sin patrón", {"Excel (*.xlsx)"}},
      {"Vacío||Datos|*.db", {"Datos (*.db)"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qtNameFilters(c.suite), c.qt) << c.suite.toStdString();
  }
}

}  // namespace
}  // namespace zentio::ui
