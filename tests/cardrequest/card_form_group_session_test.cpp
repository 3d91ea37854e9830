// The group operations of the card-request screen in an off-screen session on the demo data, as a user of the
// maintenance profile does them: a general group update of the company's requests, its undo from the edit menu and
// a general group delete of the visitors. After each step the screen is shot (the pictures stay in the build tree)
// and the rows and the operations log are read back with `zentioctl open`, another program than the screen.

#include "card_form_fixture.h"

#include "framework/tfrmgnupdate.h"
#include "support/demo_server.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTableWidget>

namespace zentio::cardrequest::testing {
namespace {

class CardFormGroupSession : public CardFormTest {
 protected:
  void SetUp() override {
    CardFormTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    shots_ = QStringLiteral(ZENTIO_GROUP_SHOTS_DIR "/%1")
                 .arg(QString::fromStdString(server::testing::engineName(GetParam())));
    QDir(shots_).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(shots_));
  }

  // zentioctl's rows (TSV without its header) for a statement of the demo user.
  QStringList zentioctl(const QString& statement) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_PASSWORD"), server::testing::demoPassword());
    process.setProcessEnvironment(env);
    process.start(
        QStringLiteral(ZENTIOCTL_PATH),
        {QStringLiteral("--server"), serverTarget(), QStringLiteral("--user"), kUser, QStringLiteral("--password-env"),
         QStringLiteral("ZT_PASSWORD"), QStringLiteral("open"), QStringLiteral("DtsPTemporal"), statement});
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty()) lines.removeFirst();
    return lines;
  }

  void shoot(const char* name) {
    const QImage shot = form().grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(shots_ + QLatin1Char('/') + QString::fromLatin1(name)));
  }

  // The dialog of the group update, filled as the user types and confirmed with "Si".
  static void fill(QDialog& shown, const QString& field, const QString& value) {
    auto* dialog = dynamic_cast<framework::TFrmGnUpdate*>(&shown);
    ASSERT_NE(dialog, nullptr);
    QTableWidget& grid = *dialog->StrngGrdUpdate;
    bool found = false;
    for (int row = 0; row < grid.rowCount(); ++row) {
      if (grid.item(row, 1)->text() != field) continue;
      grid.item(row, 3)->setText(value);
      found = true;
    }
    ASSERT_TRUE(found) << field.toStdString();
    dialog->BtnSi->click();
  }

  QString shots_;
};

TEST_P(CardFormGroupSession, GroupUpdateItsUndoAndAGroupDeleteReadBackWithZentioctl) {
  const QString observations =
      QStringLiteral("SELECT RMT_SOLI, OBS_ERVA FROM NM_VOREL WHERE COD_EMPR = 1 ORDER BY RMT_SOLI");
  const QString log = QStringLiteral("SELECT LOG_TIPO, LOG_USUA, LOG_TABL FROM GN_LOGBO ORDER BY LOG_FECH");
  queryRequests();
  const int requests = dtm().QryNmVorel.recordCount();
  ASSERT_GT(requests, 1);
  const QStringList original = zentioctl(observations);
  ASSERT_EQ(original.size(), requests) << original.join(u'\n').toStdString();
  shoot("0-solicitudes.png");

  // The general group update: the dialog, the count in the question, the server's one statement.
  dialogs().clear();
  dialogs().answerModal([](QDialog& dialog) { fill(dialog, QStringLiteral("OBS_ERVA"), QStringLiteral("Revisado")); });
  dialogs().answerButton(ui::Button::Yes);
  form().LogGeneral2->trigger();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  ASSERT_EQ(dialogs().requests().size(), 2u);
  EXPECT_TRUE(dialogs().requests()[1].text.startsWith(QStringLiteral("Se actualizarán %1 registros.").arg(requests)));
  queryRequests();
  shoot("1-actualizacion.png");
  const QStringList updated = zentioctl(observations);
  ASSERT_EQ(updated.size(), requests);
  for (const QString& row : updated) EXPECT_TRUE(row.endsWith(QStringLiteral("\tREVISADO"))) << row.toStdString();
  EXPECT_EQ(zentioctl(log), QStringList{QStringLiteral("E\tDNOMINA\tNM_VOREL")});

  // Its undo from the edit menu gives every request back as it was.
  dialogs().clear();
  dialogs().answerButton(ui::Button::Yes).answerButton(ui::Button::Ok);
  form().DeshacerGrupo1->trigger();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  ASSERT_EQ(dialogs().requests().size(), 2u);
  EXPECT_EQ(dialogs().requests()[1].text, QStringLiteral("Se restauraron %1 registros.").arg(requests));
  queryRequests();
  shoot("2-deshacer.png");
  EXPECT_EQ(zentioctl(observations), original);
  EXPECT_EQ(zentioctl(log),
            (QStringList{QStringLiteral("E\tDNOMINA\tNM_VOREL"), QStringLiteral("R\tDNOMINA\tNM_VOREL")}));

  // A general group delete of the company's visitors.
  const QString visitors = QStringLiteral("SELECT COUNT(*) AS N FROM NM_VOREL WHERE COD_EMPR = 1 AND TIP_REGI = 'X'");
  const QStringList before = zentioctl(visitors);
  ASSERT_EQ(before.size(), 1);
  ASSERT_GT(before.front().toInt(), 0);
  queryRequests(QStringLiteral(" AND TIP_REGI = 'X'"));
  ASSERT_EQ(dtm().QryNmVorel.recordCount(), before.front().toInt());
  dialogs().clear();
  dialogs().answerButton(ui::Button::Yes);
  form().LogGeneral1->trigger();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  queryRequests();
  shoot("3-borrado.png");
  EXPECT_EQ(zentioctl(visitors), QStringList{QStringLiteral("0")});
  EXPECT_EQ(dtm().QryNmVorel.recordCount(), requests - before.front().toInt());
  EXPECT_EQ(zentioctl(log).value(2), QStringLiteral("D\tDNOMINA\tNM_VOREL"));
}

}  // namespace

CARD_FORM_BOTH_ENGINES(CardFormGroupSession);

}  // namespace zentio::cardrequest::testing
