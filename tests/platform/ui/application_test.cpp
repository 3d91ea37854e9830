// The application object: the one exception path, nested modal notifications, the short date format, the
// hourglass.

#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"
#include "util/delphi_format.h"
#include "util/exceptions.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zentio::ui {
namespace {

// The application is one per process: each test starts and ends with no handlers and the default formats.
class ApplicationTest : public testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  // The application object and the format settings are shared by the whole process, so whatever
  // one test leaves there would reach the next.
  static void reset() {
    auto& app = application();
    app.OnException = nullptr;
    app.OnModalBegin = nullptr;
    app.OnModalEnd = nullptr;
    app.setTitle(QStringLiteral("Carné"));
    util::formatSettings() = util::FormatSettings{};
    app.resetCursor();
  }
  // Built before SetUp and destroyed after TearDown, so no test here opens a real message box.
  ScopedScriptedDialogs dialogs_;
};

// Checked on both routes: without a handler no box is shown, and with one the handler is not
// called.
TEST_F(ApplicationTest, AbortIsNeverShown) {
  int handled = 0;
  application().handleException(EAbort());
  application().OnException = [&](const std::exception&) { ++handled; };
  application().handleException(EAbort());
  EXPECT_EQ(handled, 0);
  EXPECT_TRUE(dialogs_->requests().empty());
}

TEST_F(ApplicationTest, WithoutHandlerShowsAnErrorBoxWithTheMessage) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    QString shown;
  };
  // The second row is a plain standard exception whose accented what() must arrive intact, so its
  // bytes are read as UTF-8.
  const std::vector<Case> cases = {
      {"ours", [] { throw EConvertError(QStringLiteral("'x' no es un número")); }, "'x' no es un número"},
      {"standard", [] { throw std::runtime_error("falló la conexión"); }, "falló la conexión"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the second case would still count the request of the first.
    dialogs_->clear();
    dialogs_->answerButton(Button::Ok);
    try {
      c.raise();
    } catch (const std::exception& error) {
      application().handleException(error);
    }
    ASSERT_EQ(dialogs_->requests().size(), 1u);
    EXPECT_EQ(dialogs_->requests()[0].text, c.shown);
    EXPECT_EQ(dialogs_->requests()[0].icon, MessageIcon::Error);
    EXPECT_EQ(dialogs_->requests()[0].caption, QStringLiteral("Carné"));
  }
}

TEST_F(ApplicationTest, TheHandlerReceivesEveryOtherError) {
  QString received;
  application().OnException = [&](const std::exception& error) { received = exceptionMessage(error); };
  application().handleException(Exception(QStringLiteral("El Usuario no tiene permisos")));
  EXPECT_EQ(received, QStringLiteral("El Usuario no tiene permisos"));
  // The handler takes the place of the error box, so no dialog is asked for.
  EXPECT_TRUE(dialogs_->requests().empty());
}

// The level goes 1, 2, 1, 0. OnModalBegin fires on the step from 0 to 1 and OnModalEnd on the step
// from 1 to 0, so the inner scope is silent both ways.
TEST_F(ApplicationTest, NestedModalDialogsNotifyOnceAtTheOutermost) {
  QStringList events;
  application().OnModalBegin = [&] { events << QStringLiteral("begin"); };
  application().OnModalEnd = [&] { events << QStringLiteral("end"); };
  {
    ModalScope form;
    {
      ModalScope boxOverForm;
      EXPECT_EQ(application().modalLevel(), 2);
    }
    // The inner scope has closed but the form is still open at level 1, so there is no end yet.
    EXPECT_EQ(events, QStringList{QStringLiteral("begin")});
  }
  EXPECT_EQ(events, QStringList({QStringLiteral("begin"), QStringLiteral("end")}));
  // An unmatched end does not drive the level below zero.
  application().modalFinished();
  EXPECT_EQ(application().modalLevel(), 0);
  EXPECT_EQ(events.size(), 2);
}

TEST_F(ApplicationTest, ShortDateFormatSetsTheSeparatorItUses) {
  struct Case {
    QString format;
    QChar separator;
    QString dateText;  // 2024-03-07 read with the format
  };
  // Day 7 and month 3 are each valid as the other, so a format read in the wrong order would give
  // 3 July instead of failing.
  const std::vector<Case> cases = {
      {"dd/mm/yyyy", '/', "07/03/2024"},
      {"dd-mm-yyyy", '-', "07-03-2024"},
      {"yyyy.mm.dd", '.', "2024.03.07"},
      {"mm/dd/yyyy", '/', "03/07/2024"},
      {"ddmmyyyy", '/', ""},  // no separator in the format: the one in force stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format.toStdString());
    // Back to the defaults for each case, since the last row expects the default separator and not
    // one set by an earlier row.
    util::formatSettings() = util::FormatSettings{};
    application().setShortDateFormat(c.format);
    EXPECT_EQ(application().shortDateFormat(), c.format);
    EXPECT_EQ(util::formatSettings().dateSeparator, c.separator);
    // The format without a separator checks only the separator, not the reading and writing of a
    // date.
    if (!c.dateText.isEmpty()) {
      EXPECT_EQ(util::tryStrToDate(c.dateText), QDate(2024, 3, 7));
      EXPECT_EQ(util::dateToStr(QDate(2024, 3, 7)), c.dateText);
    }
  }
}

// The scopes nest: the end of the inner one leaves the hourglass of the outer one, and the
// exception ends the outer one while the stack unwinds.
TEST_F(ApplicationTest, BusyCursorIsRestoredAtTheEndOfItsScope) {
  ASSERT_EQ(QApplication::overrideCursor(), nullptr);
  try {
    BusyCursor outer;
    {
      BusyCursor inner;
      ASSERT_NE(QApplication::overrideCursor(), nullptr);
      EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The reset comes while both scopes are alive. Their destructors still run afterwards and must
// cope with a cursor that is already gone.
TEST_F(ApplicationTest, ResetCursorDropsEveryPendingHourglass) {
  {
    BusyCursor one;
    BusyCursor two;
    application().resetCursor();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace zentio::ui
