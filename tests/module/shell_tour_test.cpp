// The README's tour walked in a real window: Xvfb on a display of its own, the demo server, zentio-shell as
// personnel staff, and xdotool at the keyboard and the mouse: the request list, a request's record view, a new
// employee's request, a visitor, a photo, a card in the preview, the request list in the preview, and Ctrl+Q.
// The shell must never stop on the way and must end with 0. The screenshots stay in the build tree for a look.

#include "support/demo_server_test.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

using zentio::server::testing::TestEngine;

// Generous: the whole suite may be running beside the walk.
constexpr int kStepTimeoutMs = 60000;
constexpr int kStartTimeoutMs = 180000;

class ShellTour : public zentio::server::testing::DemoServerTest<TestEngine> {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "import"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed (./zentio installs xvfb, xdotool and imagemagick)";
    }
    DemoServerTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    startDisplay();
    shots_ = QStringLiteral(ZENTIO_TOUR_DIR "/%1")
                 .arg(QString::fromStdString(zentio::server::testing::engineName(GetParam())));
    QDir(shots_).removeRecursively();
    QDir().mkpath(shots_);
  }
  void TearDown() override {
    if (shell_.state() != QProcess::NotRunning) {
      shell_.kill();
      shell_.waitForFinished(5000);
    }
    if (xvfb_.state() != QProcess::NotRunning) {
      xvfb_.terminate();
      if (!xvfb_.waitForFinished(5000)) xvfb_.kill();
    }
    DemoServerTest::TearDown();
  }

  // Xvfb picks a free display and writes its number on the descriptor given (its standard output here).
  void startDisplay() {
    xvfb_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb_.waitForStarted(10000));
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    while (!number.contains('\n') && clock.elapsed() < kStepTimeoutMs) {
      xvfb_.waitForReadyRead(500);
      number += xvfb_.readAllStandardOutput();
    }
    ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display: " << xvfb_.readAllStandardError().toStdString();
    display_ = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
  }

  QProcessEnvironment environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display_);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("ZENTIO_ROOT", dir_.filePath(QStringLiteral("suite")));
    env.insert("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")));
    env.remove("ZENTIO_LOCALE");
    return env;
  }

  // xdotool's answer; an empty text when it found nothing.
  QString xdotool(const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(environment());
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(kStepTimeoutMs)) return {};
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
  }

  void expectShellRunning(const char* step) {
    ASSERT_EQ(shell_.state(), QProcess::Running) << "the shell stopped at " << step << " (exit " << shell_.exitCode()
                                                 << "): " << shell_.readAllStandardError().toStdString();
  }

  // Waits until a window of that title (a regular expression) is there, or gone.
  QString waitWindow(const QString& title, bool present = true, int timeoutMs = kStepTimeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
      const QString found = xdotool({"search", "--onlyvisible", "--name", title}).section(u'\n', 0, 0);
      if (present == !found.isEmpty()) return found.isEmpty() ? QStringLiteral("gone") : found;
      if (shell_.state() != QProcess::Running) return {};
      QThread::msleep(200);
    }
    return {};
  }

  void pause(int ms = 700) { QThread::msleep(static_cast<unsigned long>(ms)); }
  void key(const QString& keys) {
    xdotool(QStringList{"key", "--delay", "60"} + keys.split(u' '));
    pause();
  }
  void type(const QString& text) {
    xdotool({"type", "--delay", "25", text});
    pause(300);
  }
  // A place of the main window, which stands at the top left corner of the screen without a window manager.
  void click(int x, int y, int times = 1) {
    xdotool({"mousemove", QString::number(x), QString::number(y), "click", "--repeat", QString::number(times),
             "--delay", "90", "1"});
    pause();
  }
  void focusMain() {
    const QString window = waitWindow(QStringLiteral("^Zentio - "));
    if (!window.isEmpty()) xdotool({"windowfocus", window});
    pause(300);
  }
  void screenshot(const QString& name) {
    pause(600);
    const QString file = QDir(shots_).filePath(name + QStringLiteral(".png"));
    QProcess import;
    import.setProcessEnvironment(environment());
    import.start(QStringLiteral("import"), {"-window", "root", file});
    ASSERT_TRUE(import.waitForFinished(kStepTimeoutMs));
    EXPECT_FALSE(QImage(file).isNull()) << "no screenshot " << file.toStdString();
  }
  // The geometry of a window as xdotool gives it: X, Y, WIDTH, HEIGHT.
  QPoint windowOrigin(const QString& window) {
    const QString shell = xdotool({"getwindowgeometry", "--shell", window});
    QPoint origin;
    for (const QString& line : shell.split(u'\n')) {
      if (line.startsWith(u"X=")) origin.setX(line.mid(2).toInt());
      if (line.startsWith(u"Y=")) origin.setY(line.mid(2).toInt());
    }
    return origin;
  }

  QString display_;
  QString shots_;
  QProcess xvfb_;
  QProcess shell_;
};

TEST_P(ShellTour, TheReadmesTourEndsWithoutACrash) {
  // A 3 x 4 bitmap to load as the visitor's photo.
  QImage photo(354, 472, QImage::Format_RGB32);
  photo.fill(QColor(135, 206, 235));
  const QString photoFile = dir_.filePath(QStringLiteral("visitante.bmp"));
  ASSERT_TRUE(photo.save(photoFile, "BMP"));

  QProcessEnvironment env = environment();
  env.insert("ZENTIO_TEST_SHELL_PASSWORD", password_);
  shell_.setProcessEnvironment(env);
  shell_.start(ZENTIO_SHELL_PATH, {"--computer", computer(), "--user", "CNOMINA", "--permissions", "1CSSSSSSSSS",
                                   "--password-env", "ZENTIO_TEST_SHELL_PASSWORD"});
  ASSERT_TRUE(shell_.waitForStarted(10000));
  ASSERT_FALSE(waitWindow(QStringLiteral("^Zentio - GESTION"), true, kStartTimeoutMs).isEmpty())
      << "the screen did not open: " << shell_.readAllStandardError().toStdString();
  focusMain();
  pause(1500);
  screenshot(QStringLiteral("01-abierta"));

  // The query button's menu item lists every request of the company; it follows "Copiar Registro" and "Pegar
  // Registro" in the menu.
  key(QStringLiteral("alt+e Down Down Down Return"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^ZENTIO QBE")).isEmpty()) << "no criteria dialog";
  key(QStringLiteral("Return"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^Generación de Carné QLM$")).isEmpty()) << "no question for all requests";
  key(QStringLiteral("Return"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^ZENTIO QBE"), false).isEmpty());
  screenshot(QStringLiteral("02-solicitudes"));
  expectShellRunning("the request list");

  // A double click on the first request shows its record view.
  click(60, 89, 2);
  click(207, 40);  // the navigator's cancel, should showing the request have started an edit
  screenshot(QStringLiteral("03-vista-registro"));
  expectShellRunning("the record view");

  // A new employee's request: the person from the employee list, the standard template, the reason, posted.
  click(111, 40);
  click(582, 294);
  // The employee list opens on its criteria.
  ASSERT_FALSE(waitWindow(QStringLiteral("^ZENTIO QBE")).isEmpty()) << "no criteria for the employee list";
  key(QStringLiteral("Return"));
  if (!waitWindow(QStringLiteral("^Generación de Carné QLM$")).isEmpty()) key(QStringLiteral("Return"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^ZENTIO QBE"), false).isEmpty());
  ASSERT_FALSE(waitWindow(QStringLiteral("Lista de Empleado")).isEmpty()) << "no employee list";
  pause(1000);
  screenshot(QStringLiteral("04-lista-empleados"));
  key(QStringLiteral("Return"));
  ASSERT_FALSE(waitWindow(QStringLiteral("Lista de Empleado"), false).isEmpty());
  click(780, 159);
  click(490, 229);
  type(QStringLiteral("Renovación de carné"));
  screenshot(QStringLiteral("05-nueva-solicitud"));
  click(183, 40);
  expectShellRunning("posting the employee's request");

  // A visitor: external, typed names and company, the unit from its list.
  click(111, 40);
  click(29, 150);
  click(490, 229);
  type(QStringLiteral("Visita de auditoría"));
  click(345, 294);
  type(QStringLiteral("1033445566"));
  click(372, 322);
  type(QStringLiteral("MARIA"));
  click(372, 348);
  type(QStringLiteral("VISITANTE PEREZ"));
  click(492, 373);
  type(QStringLiteral("PROVEEDORES S.A."));
  click(243, 401);
  ASSERT_FALSE(waitWindow(QStringLiteral("Lista de Dependencias")).isEmpty()) << "no unit list";
  key(QStringLiteral("Return"));
  ASSERT_FALSE(waitWindow(QStringLiteral("Lista de Dependencias"), false).isEmpty());
  screenshot(QStringLiteral("06-visitante"));
  click(183, 40);
  expectShellRunning("posting the visitor");

  // The visitor's photo from a bitmap file.
  click(905, 322);
  pause(2000);
  screenshot(QStringLiteral("07-dialogo-foto"));
  type(photoFile);
  key(QStringLiteral("Return"));
  pause(1500);
  screenshot(QStringLiteral("08-foto"));
  expectShellRunning("loading the photo");

  // The front of the card in the preview.
  click(929, 293);
  const QString faces = waitWindow(QStringLiteral("^Selección de Cara$"));
  ASSERT_FALSE(faces.isEmpty()) << "no face dialog";
  const QPoint origin = windowOrigin(faces);
  click(origin.x() + 29, origin.y() + 36);
  key(QStringLiteral("Return"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^Generación de Carné QLM$")).isEmpty()) << "no card preview";
  pause(1500);
  screenshot(QStringLiteral("09-carne"));
  key(QStringLiteral("Escape"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^Generación de Carné QLM$"), false).isEmpty());
  expectShellRunning("the card preview");

  // The request list in the preview, from the "Archivo" menu.
  focusMain();
  key(QStringLiteral("alt+a Down Return"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^Generación de Carné QLM$")).isEmpty()) << "no list preview";
  pause(1500);
  screenshot(QStringLiteral("10-listado"));
  key(QStringLiteral("Escape"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^Generación de Carné QLM$"), false).isEmpty());
  expectShellRunning("the request list preview");

  // Ctrl+Q leaves the screen; the shell ends well.
  focusMain();
  key(QStringLiteral("ctrl+q"));
  ASSERT_TRUE(shell_.waitForFinished(kStepTimeoutMs)) << "the shell does not close";
  EXPECT_EQ(shell_.exitStatus(), QProcess::NormalExit) << shell_.readAllStandardError().toStdString();
  EXPECT_EQ(shell_.exitCode(), 0) << shell_.readAllStandardError().toStdString();
}

// The auditor consults: the request list through the query menu's letter, a letter typed into the grid and into
// the record view is told ("may not modify") and changes nothing, and the shell ends well.
TEST_P(ShellTour, TheAuditorIsToldThatTypingChangesNothing) {
  const QString reasons = QStringLiteral("SELECT MOT_SOLI FROM NM_VOREL WHERE COD_EMPR = 1 ORDER BY RMT_SOLI");
  const auto stored = [&] {
    QStringList texts;
    for (const auto& row : server_->database().acquire()->query(reasons).rows) texts << row[0].toDisplayString();
    return texts;
  };
  const QStringList before = stored();
  QProcessEnvironment env = environment();
  env.insert("ZENTIO_TEST_SHELL_PASSWORD", password_);
  shell_.setProcessEnvironment(env);
  shell_.start(ZENTIO_SHELL_PATH, {"--computer", computer(), "--user", "AUDITOR", "--permissions", "1ANNNSSNNNN",
                                   "--password-env", "ZENTIO_TEST_SHELL_PASSWORD"});
  ASSERT_TRUE(shell_.waitForStarted(10000));
  ASSERT_FALSE(waitWindow(QStringLiteral("^Zentio - GESTION"), true, kStartTimeoutMs).isEmpty())
      << "the screen did not open: " << shell_.readAllStandardError().toStdString();
  focusMain();
  pause(1500);
  key(QStringLiteral("alt+e q"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^ZENTIO QBE")).isEmpty()) << "no criteria dialog";
  key(QStringLiteral("Return"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^Generación de Carné QLM$")).isEmpty()) << "no question for all requests";
  key(QStringLiteral("Return"));
  ASSERT_FALSE(waitWindow(QStringLiteral("^ZENTIO QBE"), false).isEmpty());
  screenshot(QStringLiteral("auditor-01-solicitudes"));

  const std::pair<const char*, std::function<void()>> places[] = {
      {"the grid", [this] { click(373, 107); }},
      {"the record view",
       [this] {
         click(60, 89, 2);
         click(490, 229);
       }},
  };
  int shot = 2;
  for (const auto& [name, reach] : places) {
    SCOPED_TRACE(name);
    focusMain();
    reach();
    type(QStringLiteral("x"));
    const QString told = waitWindow(QStringLiteral("^Generación de Carné QLM$"));
    ASSERT_FALSE(told.isEmpty()) << "typing was dropped without a word";
    screenshot(QStringLiteral("auditor-%1-aviso").arg(shot++, 2, 10, QLatin1Char('0')));
    xdotool({"windowfocus", told});
    key(QStringLiteral("Return"));
    ASSERT_FALSE(waitWindow(QStringLiteral("^Generación de Carné QLM$"), false).isEmpty());
    expectShellRunning(name);
  }
  focusMain();
  key(QStringLiteral("ctrl+q"));
  ASSERT_TRUE(shell_.waitForFinished(kStepTimeoutMs)) << "the shell does not close";
  EXPECT_EQ(shell_.exitStatus(), QProcess::NormalExit) << shell_.readAllStandardError().toStdString();
  EXPECT_EQ(shell_.exitCode(), 0) << shell_.readAllStandardError().toStdString();
  EXPECT_EQ(stored(), before);
}

// A wrong password: the server's refusal is shown, and once it is answered the shell ends, normally.
TEST_P(ShellTour, AFailedLoginIsToldAndTheShellEndsNormally) {
  QProcessEnvironment env = environment();
  env.insert("ZENTIO_TEST_SHELL_PASSWORD", password_ + QStringLiteral("-mal"));
  shell_.setProcessEnvironment(env);
  shell_.start(ZENTIO_SHELL_PATH,
               {"--computer", QStringLiteral("127.0.0.1:%1").arg(server_->port()), "--user", "CNOMINA", "--permissions",
                "1CSSSSSSSSS", "--password-env", "ZENTIO_TEST_SHELL_PASSWORD"});
  ASSERT_TRUE(shell_.waitForStarted(10000));
  const QString refusal = waitWindow(QStringLiteral("^GESTION"), true, kStartTimeoutMs);
  ASSERT_FALSE(refusal.isEmpty()) << "no refusal shown: " << shell_.readAllStandardError().toStdString();
  pause(1000);
  screenshot(QStringLiteral("acceso-denegado"));
  xdotool({"windowfocus", refusal});
  key(QStringLiteral("Return"));
  ASSERT_TRUE(shell_.waitForFinished(kStepTimeoutMs)) << "the shell stays open after the refusal";
  EXPECT_EQ(shell_.exitStatus(), QProcess::NormalExit)
      << "the shell crashed: " << shell_.readAllStandardError().toStdString();
  EXPECT_EQ(shell_.exitCode(), 0) << shell_.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ShellTour, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const testing::TestParamInfo<TestEngine>& row) {
                           return zentio::server::testing::engineName(row.param);
                         });

}  // namespace
