// The card screen at the keyboard: Tab walks the record view as it stands on the screen and passes over what the
// user cannot change; Escape gives up the request being typed or changed.

#include "card_form_fixture.h"

#include "qbe/tzsdbqbe.h"
#include "ui/controls/focus_order.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbmemo.h"
#include "ui/grid/tzentiodbgrid.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QScrollArea>
#include <QTest>

#include <functional>

namespace zentio::cardrequest::testing {
namespace {

class CardFormKeyboardTest : public CardFormTest {
 protected:
  // The record view on screen, with the keyboard focus in the window.
  void showRecordView() {
    queryRequests();
    if (!form().ScBFrm->isVisible()) form().SpeedButton1Click();
    form().activateWindow();
    QApplication::setActiveWindow(&form());
    ASSERT_TRUE(form().ScBFrm->isVisible());
  }
  // A key as the keyboard sends it to the control with the focus (the form sees it first).
  static void press(int key, const QString& text = {}) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(focus, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(focus, &up);
  }
  static void type(const QString& text) {
    for (const QChar c : text) press(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : Qt::Key_Space, c);
  }
};

TEST_P(CardFormKeyboardTest, EscapeInTheRecordViewGivesUpTheNewRequest) {
  showRecordView();
  const int before = dtm().QryNmVorel.recordCount();
  dtm().QryNmVorel.append();
  form().DBMemMotSoli->setFocus();
  type(QStringLiteral("Renovacion"));
  press(Qt::Key_Escape);
  EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
  EXPECT_EQ(dtm().QryNmVorel.recordCount(), before);
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
}

TEST_P(CardFormKeyboardTest, EscapeInTheRecordViewTakesBackTheChangesOfTheRequest) {
  showRecordView();
  dtm().QryNmVorel.first();
  const QString stored = field(QStringLiteral("MOT_SOLI")).asString();
  form().DBMemMotSoli->setFocus();
  type(QStringLiteral(" cambiado"));
  ASSERT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Edit);
  press(Qt::Key_Escape);
  EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
  EXPECT_EQ(field(QStringLiteral("MOT_SOLI")).asString(), stored);
  EXPECT_EQ(form().DBMemMotSoli->toPlainText(), stored);
  // In browse Escape does nothing more.
  press(Qt::Key_Escape);
  EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
}

TEST_P(CardFormKeyboardTest, TabFollowsTheScreenAndPassesOverTheLockedData) {
  showRecordView();
  dtm().QryNmVorel.append();  // an employee's request: the person's data comes from the records, locked
  ASSERT_TRUE(form().DBEdtNomEmpl->isReadOnly());
  form().DBMemMotSoli->setFocus();
  QStringList visited;
  std::vector<QWidget*> stops;
  for (int i = 0; i < 40; ++i) {
    press(Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    if (!form().ScBFrm->isAncestorOf(focus)) continue;
    if (std::find(stops.begin(), stops.end(), focus) != stops.end()) break;  // round the whole view
    stops.push_back(focus);
    visited << focus->objectName();
    EXPECT_FALSE(ui::isLockedControl(*focus)) << focus->objectName().toStdString();
  }
  // The identification, then its lookup button beside it; the photo's buttons one after the other; the card
  // number after the person's data.
  const auto at = [&visited](const char* name) { return visited.indexOf(QString::fromLatin1(name)); };
  ASSERT_GE(at("DBEdtCodEmpl"), 0) << visited.join(u' ').toStdString();
  EXPECT_EQ(at("ZPFCodEmpl"), at("DBEdtCodEmpl") + 1) << visited.join(u' ').toStdString();
  // Round the view: the selectors on top lead to the reason where the walk started.
  EXPECT_LT(at("DBRgrTipRegi_0"), at("DBRgrTipCarn_0")) << visited.join(u' ').toStdString();
  EXPECT_EQ(visited.back(), QStringLiteral("DBMemMotSoli")) << visited.join(u' ').toStdString();
  EXPECT_EQ(at("ExpFoto"), at("SpdBtnFoto") + 1) << visited.join(u' ').toStdString();
  EXPECT_LT(at("ExpFoto"), at("DBEdit1")) << visited.join(u' ').toStdString();
  for (const char* locked : {"DBEdtNomEmpl", "DBEdtApeEmpl", "DBEdtNroCont", "DBEdtDtfNmbNive", "DBEdit2"})
    EXPECT_EQ(at(locked), -1) << locked << " takes the focus: " << visited.join(u' ').toStdString();
  dtm().QryNmVorel.cancel();
}

// A user who may not edit (the auditor) who types into the grid or the record view is told so; the request stays
// as it is. The maintenance user's typing edits it, without a word.
TEST_P(CardFormKeyboardTest, TypingWithoutTheEditRightIsToldNotDropped) {
  const QString told = QStringLiteral(
      "El usuario no tiene permiso para modificar registros en este programa: puede consultarlos e imprimirlos.");
  struct Case {
    const char* user;
    const char* type;
    bool mayEdit;
  };
  for (const Case& c : {Case{"AUDITOR", "A", false}, Case{"DNOMINA", "D", true}}) {
    SCOPED_TRACE(c.user);
    startAs(QString::fromLatin1(c.user), QString::fromLatin1(c.type));
    queryRequests();
    dtm().QryNmVorel.first();
    const QString stored = field(QStringLiteral("MOT_SOLI")).asString();
    struct Place {
      const char* name;
      std::function<void()> focus;
    };
    const Place places[] = {
        {"the grid",
         [this] {
           if (form().ScBFrm->isVisible()) form().SpeedButton1Click();
           form().DBGFrm->setFocus();
           // The persons' names, a column the maintenance user may type into.
           int column = 0;
           while (column < form().DBGFrm->model()->columnCount() &&
                  form().DBGFrm->columnField(column)->fieldName() != QLatin1String("NOM_EMPL"))
             ++column;
           ASSERT_LT(column, form().DBGFrm->model()->columnCount());
           form().DBGFrm->setCurrentIndex(form().DBGFrm->model()->index(0, column));
         }},
        {"the record view",
         [this] {
           if (!form().ScBFrm->isVisible()) form().SpeedButton1Click();
           form().DBMemMotSoli->setFocus();
         }},
    };
    for (const Place& place : places) {
      SCOPED_TRACE(place.name);
      form().activateWindow();
      QApplication::setActiveWindow(&form());
      place.focus();
      dialogs().clear();
      if (!c.mayEdit) dialogs().answerButton(ui::Button::Ok);
      press(Qt::Key_X, QStringLiteral("x"));
      if (c.mayEdit) {
        EXPECT_TRUE(dialogs().requests().empty());
        EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Edit);
        dtm().QryNmVorel.cancel();
        continue;
      }
      ASSERT_EQ(dialogs().requests().size(), 1u);
      EXPECT_EQ(dialogs().requests().front().text, told);
      EXPECT_EQ(dialogs().requests().front().icon, ui::MessageIcon::Information);
      EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
      EXPECT_EQ(field(QStringLiteral("MOT_SOLI")).asString(), stored);
    }
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  }
}

// The query button turns the grid's tab stop over; a click still gives the grid the keyboard, so that its arrows
// walk the requests.
TEST_P(CardFormKeyboardTest, AClickGivesTheGridTheKeyboardAfterAQuery) {
  form().resize(1000, 700);
  form().show();
  form().activateWindow();
  QApplication::setActiveWindow(&form());
  // Every request: the criteria accepted as they come, and yes to listing them all.
  dialogs().answerModal([](QDialog& criteria) { criteria.accept(); });
  dialogs().answerButton(ui::Button::Yes);
  form().DBQbe1->click();
  ASSERT_GT(dtm().QryNmVorel.recordCount(), 2);
  ASSERT_FALSE(form().ScBFrm->isVisible());
  form().DBQbe1->setFocus();
  ui::TZentioDBgrid& grid = *form().DBGFrm;
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(0, 1)).center());
  EXPECT_EQ(QApplication::focusWidget(), &grid);
  EXPECT_EQ(dtm().QryNmVorel.recNo(), 1);
  press(Qt::Key_Down);
  EXPECT_EQ(dtm().QryNmVorel.recNo(), 2);
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
}

CARD_FORM_BOTH_ENGINES(CardFormKeyboardTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
