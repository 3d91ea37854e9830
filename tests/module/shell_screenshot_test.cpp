// zentio-shell run headless: the PNG it writes shows the module's window filling the shell's area up to the
// maximum size the module took from CambiarTamanoW, with the shell's own colour in the frame it leaves.

#include "shell_window.h"

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ShellScreenshot, ShowsTheModulesWindowSizedByTheModule) {
  int argc = 1;
  char name[] = "shell_screenshot_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  const QString png = dir.filePath("shell.png");
  QProcess shell;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ZENTIO_TEST_SHELL_PASSWORD", "demo");
  shell.setProcessEnvironment(environment);
  shell.start(ZENTIO_SHELL_PATH, {"--offscreen", "--computer", "127.0.0.1:1", "--user", "CNOMINA", "--password-env",
                                  "ZENTIO_TEST_SHELL_PASSWORD", "--screenshot", png});
  ASSERT_TRUE(shell.waitForFinished(60000));
  ASSERT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

  const QImage image(png);
  ASSERT_FALSE(image.isNull()) << "no PNG written";
  ASSERT_GT(image.width(), 20);
  ASSERT_GT(image.height(), 40);
  const QRgb empty = zentio::shell::kEmptyAreaColour;
  const int w = image.width();
  const int h = image.height();
  EXPECT_NE(image.pixel(w / 2, h / 2), empty) << "the module's window does not cover the area";
  EXPECT_NE(image.pixel(1, 1), empty);
  EXPECT_NE(image.pixel(w - 3, h - 19), empty) << "the window stops short of its maximum size";
  EXPECT_EQ(image.pixel(w / 2, h - 18), empty) << "the bottom 18 pixels are the shell's";
  EXPECT_EQ(image.pixel(w / 2, h - 1), empty);
  EXPECT_EQ(image.pixel(w - 2, h / 2), empty) << "the right 2 pixels are the shell's";
}

}  // namespace
