// zentio-democards against the demo server: it logs in as personnel staff, and what it leaves in its folder is
// what the screen shows and prints: two drawn screenshots, the request list and the three card faces as PDF, and
// in the database every request of the company listed now carries a card number from the portrait run.

#include "support/demo_server_test.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using zentio::server::testing::TestEngine;

// Runs the tool as a separate process against the fixture's server, once for each database engine,
// and judges it by its exit code, its files and the rows it changed. Counts taken before the run
// establish that there is something to number; the same query afterwards must give zero. All the
// tool's folders lie in the fixture's temporary directory.
class DemoCards : public zentio::server::testing::DemoServerTest<TestEngine> {
 protected:
  // The query must return at least one row, as a COUNT does, because the first value of the first
  // row is taken unchecked.
  std::int64_t count(const QString& sql) {
    const zentio::server::QueryResult result = server_->database().acquire()->query(sql);
    return result.rows.front().front().toInt64();
  }
};

TEST_P(DemoCards, WorksTheScreenToScreenshotsAndPdfAndNumbersTheCards) {
  // Without this, the zero expected after the run could be true from the start and prove nothing.
  ASSERT_GT(count(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1 AND NRO_CARN IS NULL")), 0)
      << "the demo has requests without a card number";
  const QString out = dir_.filePath(QStringLiteral("out"));
  QProcess tool;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The password travels in the environment and the command line carries only the variable's name,
  // which keeps it out of process listings.
  environment.insert("ZENTIO_TEST_DEMOCARDS_PASSWORD", password_);
  environment.insert("ZENTIO_ROOT", dir_.filePath(QStringLiteral("suite")));
  environment.insert("XDG_CACHE_HOME", dir_.filePath(QStringLiteral("cache")));
  tool.setProcessEnvironment(environment);
  tool.start(ZENTIO_DEMOCARDS_PATH, {"--out", out, "--computer", computer(), "--user", "CNOMINA", "--permissions",
                                     "1CSSSSSNNNN", "--password-env", "ZENTIO_TEST_DEMOCARDS_PASSWORD"});
  ASSERT_TRUE(tool.waitForFinished(120000)) << "the tool is waiting for something";
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();

  for (const char* png : {"CNmVorel-grid.png", "CNmVorel-record.png"}) {
    const QImage image(QDir(out).filePath(QString::fromLatin1(png)));
    ASSERT_FALSE(image.isNull()) << png;
    QSet<QRgb> colours;
    // Samples every third pixel both ways, a ninth of the image, which is enough to tell a drawn
    // screen from a plain one.
    for (int y = 0; y < image.height(); y += 3) {
      for (int x = 0; x < image.width(); x += 3) colours.insert(image.pixel(x, y));
    }
    EXPECT_GE(colours.size(), 16) << png << " is nearly blank";
  }
  for (const char* pdf : {"frxRNmVorel.pdf", "frxCarAnve.pdf", "frxReverso.pdf", "frxReport1.pdf"}) {
    QFile file(QDir(out).filePath(QString::fromLatin1(pdf)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << pdf;
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-")) << pdf;
    EXPECT_TRUE(bytes.contains("/Type /Page") || bytes.contains("/Type/Page")) << pdf << " has no page";
  }
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1 AND NRO_CARN IS NULL")), 0);
  // COUNT(DISTINCT) skips nulls and counts a repeated number once, so it equals the number of rows
  // only if each request has a number and no two share one.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(DISTINCT NRO_CARN) FROM NM_VOREL WHERE COD_EMPR = 1")),
            count(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1")));
  // The run must stay within company 1: requests of company 2 still lack a number.
  EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 2 AND NRO_CARN IS NULL")), 0)
      << "another company's requests are not printed";
}

INSTANTIATE_TEST_SUITE_P(Engines, DemoCards, testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const testing::TestParamInfo<TestEngine>& row) {
                           // Puts the engine's name in the test name in place of an index.
                           return zentio::server::testing::engineName(row.param);
                         });

}  // namespace
