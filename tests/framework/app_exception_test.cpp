// The application error handler end to end: the real error library, told to log its calls instead of showing
// boxes, receives each error with the screen title and the kind letter of its class.

#include "framework/app_exception.h"

#include "db/db_errors.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"
#include "ui/services/suite_library.h"
#include "ui/services/ui_errors.h"
#include "util/exceptions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

namespace zentio::framework {
namespace {

// Raises errors of several classes and checks what AppException passes on for them. The path under
// test runs from the application's handleException, or a direct call on the handler, through the
// error library to one line in a log file. The fixture names that log in an environment variable
// and sets the title the lines must carry, so SetUp has to finish before a handler shows anything.
// The tests then read the log back and compare it whole, or count override cursors and scripted
// dialogs where no library call is expected.
class AppExceptionTest : public testing::Test {
 protected:
  void SetUp() override {
    // A skip here keeps the test body from running, but TearDown still runs, so it may not count
    // on logPath_ being set.
    if (!QFile::exists(QDir(ui::SuiteLibrary::moduleDirectory()).filePath(QStringLiteral("libZQuError.so")))) {
      GTEST_SKIP() << "libZQuError.so is not built next to this test program (tools are off in this build)";
    }
    ASSERT_TRUE(folder_.isValid());
    logPath_ = folder_.filePath(QStringLiteral("zquerror.log"));
    // The folder belongs to the fixture object, and the framework builds a new one per test, so
    // calls logged by one test cannot show up in the next.
    qputenv("ZENTIO_ZQUERROR_LOG", logPath_.toLocal8Bit());
    ui::application().setTitle(QStringLiteral("Solicitud Generación de Carné"));
    ui::application().setMainForm(nullptr);
  }
  void TearDown() override {
    qunsetenv("ZENTIO_ZQUERROR_LOG");
    ui::application().OnException = nullptr;
    ui::application().resetCursor();
  }

  // A log that was never created reads as an empty list, so the tests that expect no call need no
  // file to exist.
  QStringList loggedCalls() const {
    QFile log(logPath_);
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // The message must be given as the log writes it, with line breaks and quotes already escaped.
  // The three-argument arg() fills the places in one pass, so a percent sign and digit inside a
  // message is not taken for a place.
  static QString expectedLine(const char* kind, const QString& className, const QString& message) {
    return QStringLiteral(
               "PGnMostrarError window=0 title=\"Solicitud Generación de Carné\" kind=%1 class=\"%2\" "
               "message=\"%3\" reserved=0")
        .arg(QString::fromLatin1(kind), className, message);
  }

  QTemporaryDir folder_;
  QString logPath_;
};

TEST_F(AppExceptionTest, GivesTheLibraryTheMessageTitleAndKindOfEachErrorClass) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    const char* kind;
    QString className;
    QString message;
  };
  // Expected letters: D for the dataset error, C for the conversion, R for lack of resources, and
  // X for the rest, the program's own Exception included. too_many_files_open shows that a
  // standard system_error can also count as R by its code. The last row throws a real line break
  // and real quotes and expects them as backslash sequences, which keeps the call on one log line.
  const std::vector<Case> cases = {
      {"dataset error", [] { db::databaseError(QStringLiteral("Field 'COD_EMPL' not found")); }, "D", "EDatabaseError",
       "Field 'COD_EMPL' not found"},
      {"conversion error", [] { throw EConvertError(QStringLiteral("'abc' is not a valid integer value")); }, "C",
       "EConvertError", "'abc' is not a valid integer value"},
      {"out of resources", [] { throw ui::EOutOfResources(QStringLiteral("Out of system resources")); }, "R",
       "EOutOfResources", "Out of system resources"},
      {"no file handles", [] { throw std::system_error(std::make_error_code(std::errc::too_many_files_open)); }, "R",
       "system_error", QString::fromStdString(std::make_error_code(std::errc::too_many_files_open).message())},
      {"our own", [] { throw Exception(QStringLiteral("Formato de Fecha no Válido")); }, "X", "Exception",
       "Formato de Fecha no Válido"},
      {"variant error", [] { throw EVariantBoundsError(); }, "X", "EVariantBoundsError",
       "Variant or safe array index out of bounds"},
      {"standard", [] { throw std::runtime_error("línea 1\nlínea \"2\""); }, "X", "runtime_error",
       "línea 1\\nlínea \\\"2\\\""},
  };
  AppException handler;
  handler.install();
  QStringList expected;
  for (const auto& c : cases) {
    try {
      c.raise();
    } catch (const std::exception& error) {
      // Called inside the catch block, while the error is still the one being handled, as it would
      // be in a running program.
      ui::application().handleException(error);
    }
    expected << expectedLine(c.kind, c.className, c.message);
  }
  // Comparing whole lists checks the order and the number of calls as well: seven errors must give
  // exactly seven lines.
  EXPECT_EQ(loggedCalls(), expected);
  // The installed copy loaded the library; this one shares it and holds it for later calls.
  EXPECT_TRUE(handler.libraryLoaded());
}

TEST_F(AppExceptionTest, WithoutAnExceptionTheKindIsG) {
  AppException handler;
  // With no exception the class and message are logged as a bare dash without quotes, which tells
  // them from empty texts.
  handler.show(nullptr);
  EXPECT_EQ(loggedCalls(), QStringList(QStringLiteral("PGnMostrarError window=0 title=\"Solicitud Generación de "
                                                      "Carné\" kind=G class=- message=- reserved=0")));
}

TEST_F(AppExceptionTest, AbortShowsNothing) {
  AppException handler;
  handler(EAbort());
  EXPECT_TRUE(loggedCalls().isEmpty());
}

TEST_F(AppExceptionTest, OutOfMemoryIsRaisedAgainAndTheCursorStillReset) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  AppException handler;
  EXPECT_THROW(handler(std::bad_alloc()), std::bad_alloc);
  EXPECT_TRUE(loggedCalls().isEmpty());
  // A null override cursor means the whole stack was emptied, although the handler left by
  // throwing.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AppExceptionTest, ResetsTheCursorAfterShowing) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Two cursors are stacked on purpose: restoring just one level would leave the first in place
  // and fail the check below.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  AppException handler;
  handler(Exception(QStringLiteral("x")));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(loggedCalls().size(), 1);
}

TEST_F(AppExceptionTest, AMissingLibraryFallsBackToAnErrorBox) {
  ui::ScopedScriptedDialogs dialogs;
  // One answer for each of the two handler calls below, since both end in a box.
  dialogs->answerButton(ui::Button::Ok).answerButton(ui::Button::Ok);
  AppException handler(QStringLiteral("ZQuErrorAusente.dll"));
  handler(db::EDatabaseError(QStringLiteral("Dataset not in edit or insert mode")));
  handler.show(nullptr);
  // Fatal on purpose, because the checks below index both requests.
  ASSERT_EQ(dialogs->requests().size(), 2u);
  EXPECT_EQ(dialogs->requests()[0].text,
            QStringLiteral("No se ha sido posible cargar la librería de Errores: ZQuErrorAusente.dll.\n\n"
                           "Dataset not in edit or insert mode"));
  EXPECT_EQ(dialogs->requests()[0].icon, ui::MessageIcon::Error);
  EXPECT_EQ(dialogs->requests()[0].caption, QStringLiteral("Solicitud Generación de Carné"));
  // Without an exception the text ends after the library name: no blank line and no message
  // follow.
  EXPECT_EQ(dialogs->requests()[1].text,
            QStringLiteral("No se ha sido posible cargar la librería de Errores: ZQuErrorAusente.dll."));
  EXPECT_FALSE(handler.libraryLoaded());
  EXPECT_TRUE(loggedCalls().isEmpty());
}

TEST(ErrorKind, NamesTheClassWithoutItsNamespace) {
  EXPECT_EQ(exceptionClassName(db::EDatabaseError(QStringLiteral("x"))), QStringLiteral("EDatabaseError"));
  EXPECT_EQ(exceptionClassName(std::logic_error("x")), QStringLiteral("logic_error"));
}

}  // namespace
}  // namespace zentio::framework
