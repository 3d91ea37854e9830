/*
 * Starts an application server over a fresh database for each test, logs a card-request module in
 * to it, and takes both down afterwards. SetUp builds in dependency order: database URL, server,
 * demo data, scripted dialogs, application tag and last the session, whose login needs the
 * server's port, the demo users and the tag. The helpers then work on that state, either straight
 * on the server's database or through the module's dataset, and the current company is shared
 * through the application tag.
 */
#include "cardrequest_fixture.h"
#include "support/login.h"

#include "support/demo_server.h"

#include "demo/demo_data.h"
#include "engines/log.h"
#include "ops/data_layout.h"
#include "ui/services/application.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>

namespace zentio::cardrequest::testing {

namespace {

// Made per run: the demo users of a test database never carry a known password.
using server::testing::demoPassword;

}  // namespace

void CardRequestTest::SetUp() {
  ASSERT_TRUE(dir_.isValid());
  server::setLogEnabled(false);
  QString url;
  if (GetParam() == TestEngine::Sqlite) {
    url = QStringLiteral("sqlite:") + dir_.filePath(QStringLiteral("zentio.db"));
  } else {
    QString why;
    url = server::testing::freshPostgresUrl(&why);
    // The skip returns from SetUp here, yet TearDown still runs, so the server, dialogs and
    // session can be empty there.
    if (url.isEmpty()) GTEST_SKIP() << why.toStdString();
  }
  server::AppServerOptions options;
  options.databaseUrl = url;
  // Port 0 lets the system pick a free port; openSession asks the running server which one it got.
  options.listen = QStringLiteral("127.0.0.1:0");
  options.dataDir = dir_.filePath(QStringLiteral("data"));
  dataDir_ = server::DataLayout(options.dataDir).filesDir;
  server_ = std::make_unique<server::AppServer>(options);
  server_->start();
  {
    auto c = direct();
    server::loadDemoData(*c, server_->database().kind(), dataDir_, server::DemoPasswords{demoPassword()});
  }
  dialogs_ = std::make_unique<ui::ScopedScriptedDialogs>();
  savedTag_ = ui::application().tag();
  // Has to come before openSession, which sends the tag as the company of the login.
  ui::application().setTag(1);
  session_ = openSession();
}

void CardRequestTest::TearDown() {
  // The session goes first, while the server its connection talks to is still running.
  session_ = {};
  if (dialogs_) {
    EXPECT_EQ((*dialogs_)->pendingAnswers(), 0u) << "answers queued for questions never asked";
  }
  dialogs_.reset();
  if (server_) server_->shutdown();
  ui::application().setTag(savedTag_);
  server::setLogEnabled(true);
}

CardRequestTest::Session CardRequestTest::openSession() {
  auto connection = std::make_unique<data::SDCOMConnection>();
  connection->setComputerName(QStringLiteral("127.0.0.1:%1").arg(server_->port()));
  connection->setServerGUID(QString::fromLatin1(server::kServerClassId));
  connection->setServerName(QString::fromLatin1(server::kServerProgId));
  std::vector<db::Variant> args = support::programLoginArgs(
      {.user = kUser, .password = demoPassword(), .type = QStringLiteral("D"), .company = ui::application().tag()});
  connection->call(QStringLiteral("ProgramLogin"), args);
  // The outcome is read back from the arguments: element 1 must be an array whose item 4 is false.
  // EXPECT is used because ASSERT cannot return from a function with a result.
  EXPECT_TRUE(args[1].isArray() && !args[1].at(4).toBool()) << args[2].toString().toStdString();

  Session session;
  session.form = std::make_unique<TestCardForm>(std::move(connection));
  session.form->user = kUser;
  session.dtm = std::make_unique<TDtmNmVorel>();
  session.dtm->setCardForm(session.form.get());
  // Form and module point at each other; both live on the heap, so moving the Session leaves these
  // addresses valid.
  session.form->requests = &session.dtm->QryNmVorel;
  return session;
}

void CardRequestTest::selectCompany(Session& session, std::int16_t company) {
  ui::application().setTag(company);
  std::vector<db::Variant> args{db::Variant::arrayOf({company})};
  session.form->connection().call(QStringLiteral("AsignaEmpresa"), args);
}

db::Variant CardRequestTest::scalar(const QString& sql) {
  const server::QueryResult result = direct()->query(sql);
  if (result.rows.empty() || result.rows.front().empty()) return db::Variant::null();
  return result.rows.front().front();
}

void CardRequestTest::execute(const QString& sql) {
  direct()->execute(sql);
}

void CardRequestTest::openRequests(TDtmNmVorel& dtm, const QString& order) {
  // The screen adds the company condition to the request statement; so does this.
  data::StringList lines = dtm.QryNmVorel.sql();
  lines.add(QStringLiteral("WHERE COD_EMPR = %1").arg(ui::application().tag()));
  // The order is a whole clause, such as ORDER BY RMT_SOLI, since it is added as it stands after
  // the WHERE line.
  if (!order.isEmpty()) lines.add(order);
  dtm.QryNmVorel.setSQL(lines);
  dtm.QryNmVorel.open();
}

void CardRequestTest::gotoRequest(TDtmNmVorel& dtm, double identification) {
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(dtm.QryNmVorel.locate(QStringLiteral("COD_EMPL"), db::Variant(identification)))
      << "no request of " << identification;
}

QByteArray encodedPicture(const char* format, QColor colour) {
  QImage image(24, 32, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
  return bytes;
}

}  // namespace zentio::cardrequest::testing
