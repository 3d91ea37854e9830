// The real zentio-shell, offscreen against the demo server, worked from inside its own event loop by a preloaded
// driver: a card number another request already has is saved, the server refuses it, the reconcile dialog is
// cancelled, the edit is cancelled and the shell is closed. The shell ends normally, the screen shows the stored
// number again, and the database keeps it.

#include "support/demo_server_test.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using zentio::server::testing::TestEngine;

class ShellClose : public zentio::server::testing::DemoServerTest<TestEngine> {
 protected:
  QString read(const QString& name) {
    QFile file(dir_.filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
};

TEST_P(ShellClose, ClosingAfterARefusedSaveEndsTheShellNormally) {
  // The first request with a card number of company 1 gives its number to the one the driver finds next.
  const auto numbers = server_->database().acquire()->query(QStringLiteral(
      "SELECT COD_EMPL, NRO_CARN FROM NM_VOREL WHERE COD_EMPR = 1 AND NRO_CARN IS NOT NULL ORDER BY RMT_SOLI"));
  ASSERT_GE(numbers.rows.size(), 2u);
  const QString taken = numbers.rows[0][1].toDisplayString();
  const QString person = numbers.rows[1][0].toDisplayString();
  const QString stored = numbers.rows[1][1].toDisplayString();

  QProcess shell;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("ZENTIO_TEST_SHELL_PASSWORD", password_);
  environment.insert("ZENTIO_ROOT", dir_.filePath(QStringLiteral("suite")));
  environment.insert("LD_PRELOAD", ZENTIO_SHELL_DRIVER_PATH);
  environment.insert("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0");
  environment.insert("ZENTIO_DRIVER_LOG", dir_.filePath(QStringLiteral("driver.log")));
  environment.insert("ZENTIO_DRIVER_TAKEN_NUMBER", taken);
  // The error library writes what it is given to show instead of opening a box nobody could close.
  environment.insert("ZENTIO_ZQUERROR_LOG", dir_.filePath(QStringLiteral("errors.log")));
  shell.setProcessEnvironment(environment);
  shell.start(ZENTIO_SHELL_PATH, {"--offscreen", "--computer", computer(), "--user", "DNOMINA", "--permissions",
                                  "1DSSSSSSSSS", "--password-env", "ZENTIO_TEST_SHELL_PASSWORD"});
  ASSERT_TRUE(shell.waitForFinished(90000)) << "the shell is waiting for something";
  const QString steps = read(QStringLiteral("driver.log"));
  const QString errors = read(QStringLiteral("errors.log"));
  const QString output = QString::fromLocal8Bit(shell.readAllStandardError());
  SCOPED_TRACE("driver:\n" + steps.toStdString() + "errors:\n" + errors.toStdString() + output.toStdString());

  EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit) << "the shell crashed";
  EXPECT_EQ(shell.exitCode(), 0);
  EXPECT_TRUE(steps.contains(QStringLiteral("stored number: ") + stored));
  EXPECT_TRUE(steps.contains(QStringLiteral("typed number: ") + taken));
  EXPECT_TRUE(steps.contains(QStringLiteral("reconcile dialog")));
  EXPECT_TRUE(errors.contains(QStringLiteral("NRO_CARN"), Qt::CaseInsensitive) ||
              errors.contains(QStringLiteral("Carné"), Qt::CaseInsensitive))
      << "the refusal was not shown";
  EXPECT_TRUE(steps.contains(QStringLiteral("after cancel: ") + stored)) << "the refused number stayed on screen";
  EXPECT_TRUE(steps.contains(QStringLiteral("closing")));
  EXPECT_EQ(
      server_->database()
          .acquire()
          ->query(QStringLiteral("SELECT NRO_CARN FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL = %1").arg(person))
          .rows.front()
          .front()
          .toDisplayString(),
      stored);
}

INSTANTIATE_TEST_SUITE_P(Engines, ShellClose, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const testing::TestParamInfo<TestEngine>& row) {
                           return zentio::server::testing::engineName(row.param);
                         });

}  // namespace
