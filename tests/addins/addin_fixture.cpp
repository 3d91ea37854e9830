/*
 * Gives each add-in test its own demo server and an opened master form over NM_VOREL. SetUp starts
 * the server in a temporary folder, points two environment variables into it and opens the form's
 * dataset; TearDown takes this down and puts the variables back. rows and execute go straight to
 * the server's database, past the form, and shownErrors reads the error log of this test alone.
 */
#include "addin_fixture.h"
#include "support/demo_session.h"

#include "engines/log.h"
#include "framework/master_form_rights.h"
#include "qbe/tzsdbqbe.h"
#include "ui/services/application.h"

#include <QFile>

namespace zentio::addins::testing {

using server::testing::demoPassword;

void AddinTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  QString why;
  server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
  // GoogleTest still calls TearDown after a skip, which is why that method first looks whether
  // there is a server.
  if (!server_) GTEST_SKIP() << why.toStdString();
  errorLog_ = dir_.filePath(QStringLiteral("zquerror.log"));
  savedErrorLog_ = qgetenv("ZENTIO_ZQUERROR_LOG");
  qputenv("ZENTIO_ZQUERROR_LOG", errorLog_.toLocal8Bit());
  savedRoot_ = qgetenv("ZENTIO_ROOT");
  qputenv("ZENTIO_ROOT", dir_.filePath(QStringLiteral("root")).toUtf8());

  framework::SessionValues session = support::demoSessionValues(server_->port(), QStringLiteral("CNOMINA"));
  form_ = std::make_unique<framework::TfrmFormaMaestro>();
  main_.setProviderName(QStringLiteral("DtsPTemporal"));
  main_.setRemoteServer(&form_->DCOMCnction);
  main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
  main_.setSMainTable(QStringLiteral("NM_VOREL"));
  form_->DBQbe1->setDataset(&main_);
  form_->dtsFrm.setDataSet(&main_);
  form_->setSessionValues(session);
  form_->show();
  ASSERT_TRUE(form_->started());
  main_.close();
  main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL WHERE NM_VOREL.COD_EMPR = %1 ORDER BY COD_EMPL")
                           .arg(ui::application().tag()));
  main_.open();
  // A test that gets past this line can count on at least two rows.
  ASSERT_GT(main_.recordCount(), 1);
  dialogs_->clear();
}

void AddinTest::TearDown() {
  if (!server_) return;
  form_.reset();
  framework::masterFormRights() = framework::MasterFormRights{};
  main_.close();
  server_->shutdown();
  server::setLogEnabled(true);
  qputenv("ZENTIO_ZQUERROR_LOG", savedErrorLog_);
  // An empty saved value is taken as never set, since qgetenv returns the same for both.
  if (savedRoot_.isEmpty()) {
    qunsetenv("ZENTIO_ROOT");
  } else {
    qputenv("ZENTIO_ROOT", savedRoot_);
  }
}

std::vector<std::vector<db::Variant>> AddinTest::rows(const QString& sql) {
  return server_->database().acquire()->query(sql).rows;
}

void AddinTest::execute(const QString& sql, const std::vector<std::pair<QString, db::Variant>>& params) {
  std::vector<server::Param> bound;
  bound.reserve(params.size());
  for (const auto& [name, value] : params) bound.push_back({name, value});
  server_->database().acquire()->execute(sql, bound);
}

QString AddinTest::shownErrors() const {
  QFile log(errorLog_);
  // A log file that was never written reads as no errors.
  return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void choose(QDialog& dialog, const char* combo, const QVariant& data) {
  auto* box = control<QComboBox>(dialog, combo);
  if (!box) return;
  const int at = box->findData(data);
  // ASSERT_GE leaves only this function; the calling test goes on, marked as failed.
  ASSERT_GE(at, 0) << combo << " has no " << data.toString().toStdString();
  box->setCurrentIndex(at);
}

}  // namespace zentio::addins::testing
