// zentio-shell run headless against the demo server, once per kind of demo user: the module's card-request
// screen logs in and the PNG it writes shows that screen filling the shell's area up to the maximum size the
// module took from CambiarTamanoW, with the shell's own colour in the frame it leaves. The pictures stay in the
// build tree for a look.

#include "shell_window.h"
#include "support/demo_server_test.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using zentio::server::testing::TestEngine;

struct DemoUser {
  const char* user;
  const char* permissions;
};

class ShellScreenshot : public zentio::server::testing::DemoServerTest<std::tuple<TestEngine, DemoUser>> {};

TEST_P(ShellScreenshot, ShowsTheCardScreenOfTheDemoUserSizedByTheModule) {
  const DemoUser& demo = std::get<1>(GetParam());
  QDir().mkpath(QStringLiteral(ZENTIO_SCREENSHOT_DIR));
  const QString png = QStringLiteral(ZENTIO_SCREENSHOT_DIR "/%1-%2.png")
                          .arg(QString::fromStdString(zentio::server::testing::engineName(std::get<0>(GetParam()))),
                               QString::fromLatin1(demo.user));
  QFile::remove(png);
  QProcess shell;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ZENTIO_TEST_SHELL_PASSWORD", password_);
  // Settings files the screen reads (help, grid colours) come from a suite folder of the test's own.
  environment.insert("ZENTIO_ROOT", dir_.filePath(QStringLiteral("suite")));
  shell.setProcessEnvironment(environment);
  shell.start(ZENTIO_SHELL_PATH,
              {"--offscreen", "--computer", computer(), "--user", demo.user, "--permissions", demo.permissions,
               "--password-env", "ZENTIO_TEST_SHELL_PASSWORD", "--screenshot", png});
  ASSERT_TRUE(shell.waitForFinished(60000)) << "the shell is waiting for something";
  const QString errors = QString::fromLocal8Bit(shell.readAllStandardError());
  ASSERT_EQ(shell.exitCode(), 0) << errors.toStdString();

  const QImage image(png);
  ASSERT_FALSE(image.isNull()) << "no PNG written";
  ASSERT_GT(image.width(), 200);
  ASSERT_GT(image.height(), 200);
  const QRgb empty = zentio::shell::kEmptyAreaColour;
  const int w = image.width();
  const int h = image.height();
  EXPECT_NE(image.pixel(w / 2, h / 2), empty) << "the module's window does not cover the area";
  EXPECT_NE(image.pixel(1, 1), empty);
  EXPECT_NE(image.pixel(w - 3, h - 19), empty) << "the window stops short of its maximum size";
  EXPECT_EQ(image.pixel(w / 2, h - 18), empty) << "the bottom 18 pixels are the shell's";
  EXPECT_EQ(image.pixel(w / 2, h - 1), empty);
  EXPECT_EQ(image.pixel(w - 2, h / 2), empty) << "the right 2 pixels are the shell's";

  // A drawn screen, not a filled rectangle: the menu bar, the tool bar and the grid titles at the top, the auditor
  // panel and the status bar at the bottom carry texts and frames.
  auto coloursIn = [&](int top, int bottom) {
    QSet<QRgb> colours;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < w - 2; ++x) colours.insert(image.pixel(x, y));
    }
    return colours.size();
  };
  EXPECT_GE(coloursIn(0, 80), 8) << "no menus, buttons or grid titles";
  EXPECT_GE(coloursIn(h - 118, h - 18), 8) << "no auditor panel or status bar";
  QSet<QRgb> all;
  for (int y = 0; y < h - 18; ++y) {
    for (int x = 0; x < w - 2; ++x) all.insert(image.pixel(x, y));
  }
  EXPECT_GE(all.size(), 16) << "the screen is nearly blank";
}

const DemoUser kDemoUsers[] = {{"CNOMINA", "1CSSSSSNNNN"}, {"DNOMINA", "1DNNNNNNNNN"}, {"AUDITOR", "1ANNNSSNNNN"}};

INSTANTIATE_TEST_SUITE_P(EnginesAndUsers, ShellScreenshot,
                         testing::Combine(testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                                          testing::ValuesIn(kDemoUsers)),
                         [](const testing::TestParamInfo<std::tuple<TestEngine, DemoUser>>& row) {
                           return zentio::server::testing::engineName(std::get<0>(row.param)) +
                                  std::get<1>(row.param).user;
                         });

}  // namespace
