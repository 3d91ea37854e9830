// zentioctl card: the public key, and verify on codes given as text or read with zbar from a PNG, offline with
// the public key (well signed, forged) and on the server (valid, revoked, forged), with the exit status a
// script reads.

#include "support/server_fixture.h"

#include "cardrequest/codes/card_qr.h"
#include "methods/card_code.h"
#include "methods/card_key.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace zentio::server::testing {
namespace {

#ifdef ZENTIOCTL_PATH

// Runs the real zentioctl program as a child process against the fixture's server or its data
// folder, and judges it by exit status and output. The suite is built only when ZENTIOCTL_PATH is
// defined, as a string literal.
class CardVerifyCommandTest : public ServerFixture {
 protected:
  struct Run {
    int code;
    QString out;
    QString err;
  };
  // The password travels in an environment variable and only the variable's name is on the command
  // line. With logIn false the program gets the data folder and no server, so what it answers then
  // comes without a login.
  Run run(const QStringList& args, bool logIn = true) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_PASSWORD"), password_);
    process.setProcessEnvironment(env);
    const QStringList login = logIn ? QStringList{QStringLiteral("--server"),       target(),
                                                  QStringLiteral("--user"),         QStringLiteral("GUARDA"),
                                                  QStringLiteral("--password-env"), QStringLiteral("ZT_PASSWORD")}
                                    : QStringList{QStringLiteral("--data-dir"), dir_.filePath(QStringLiteral("data"))};
    process.start(QStringLiteral(ZENTIOCTL_PATH), login + args);
    // Closing standard input gives a child that reads it an end of file instead of a wait.
    process.closeWriteChannel();
    // Both outputs are collected after the child has ended, so they are complete.
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
  }

  // A request numbered 12 through the numbering statement, and its code.
  QString numberedCard(AppServerClient& client) {
    // Empties ZN_CARNE, adds the request with no card number, numbers it and asks for its code.
    // The checks are EXPECT because ASSERT returns without a value and cannot be used in a method
    // that returns a QString.
    direct()->execute(QStringLiteral("DELETE FROM ZN_CARNE"));
    direct()->execute(
        QStringLiteral("INSERT INTO NM_VOREL (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, TIP_REGI, TIP_DOCU, COD_EMPL, "
                       "NOM_EMPL, APE_EMPL, RMT_SOLI, FUE_IMPR) VALUES ('T', '2026-01-02 00:00:00', 'A', 1, 'E', "
                       "'C', 51000, 'LUIS', 'MORA', 4, 'N')"));
    // NRO_CARN is missing from the insert above, so the IS NULL condition holds and the answer
    // must be 1.
    std::vector<db::Variant> number{
        db::Variant::arrayOf({db::Variant(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = 12 WHERE COD_EMPR = 1 AND "
                                                         "COD_EMPL = 51000 AND RMT_SOLI = 4 AND NRO_CARN IS NULL"))}),
        db::Variant(), db::Variant(QString())};
    EXPECT_EQ(client.invoke(QStringLiteral("EjecutarSQL"), number).toInt(), 1);
    // The identification goes as a floating-point number, the company and request as 16-bit and
    // 32-bit integers. The code comes back in the last slot.
    std::vector<db::Variant> code{db::Variant(std::int16_t{1}), db::Variant(51000.0), db::Variant(std::int32_t{4}),
                                  db::Variant(QString())};
    EXPECT_EQ(client.invoke(QStringLiteral("CodigoCarne"), code).toInt(), 1);
    return code[3].toDisplayString();
  }
};

// The steps depend on their order: the public key is fetched first because the offline runs need
// it, and the request is deleted only after the online check has found it valid.
TEST_P(CardVerifyCommandTest, VerifiesTextAndPicturesOfflineAndOnTheServer) {
  auto client = loggedInClient(QStringLiteral("GUARDA"), QStringLiteral("C"), QStringLiteral("all"));
  const QString code = numberedCard(*client);
  ASSERT_TRUE(code.startsWith(QLatin1String("ZC1.1.12.51000."))) << code.toStdString();
  const QString picture = dir_.filePath(QStringLiteral("carne.png"));
  ASSERT_TRUE(cardrequest::qrImage(code, 3).save(picture));
  // In "ZC1.1.12.51000." position 7 is the 2 of card 12, so the copy claims card 13 under card
  // 12's signature.
  QString forged = code;
  forged[7] = u'3';

  const Run key = run({QStringLiteral("card"), QStringLiteral("public-key")});
  // Stops here on failure, since an empty key would make the later offline results meaningless.
  ASSERT_EQ(key.code, 0) << key.err.toStdString();
  const QString publicKey = key.out.trimmed();
  // The same key from the data folder's file, without the server.
  EXPECT_EQ(run({QStringLiteral("card"), QStringLiteral("public-key")}, false).out.trimmed(), publicKey);

  const Run online = run({QStringLiteral("card"), QStringLiteral("verify"), QStringLiteral("--file"), picture});
  EXPECT_EQ(online.code, 0) << online.err.toStdString();
  // The answer is one line of tab-separated fields: the verdict, the holder's name put together
  // from NOM_EMPL and APE_EMPL, and the company's name.
  EXPECT_TRUE(online.out.startsWith(QLatin1String("VALIDO\tLUIS MORA\tZentio Pruebas"))) << online.out.toStdString();

  // A picture and a typed code go in one run. The answers come one to a line, the picture's first,
  // and a single forged code is enough to make the exit status 1 although the other is well
  // signed.
  const Run offline = run({QStringLiteral("card"), QStringLiteral("verify"), QStringLiteral("--public-key"), publicKey,
                           QStringLiteral("--file"), picture, forged},
                          false);
  EXPECT_EQ(offline.code, 1);
  const QStringList lines = offline.out.trimmed().split(u'\n');
  // Guards the two indexed reads that follow.
  ASSERT_EQ(lines.size(), 2) << offline.out.toStdString();
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("BIEN FIRMADO\tempresa 1\tcarné 12"))) << lines[0].toStdString();
  EXPECT_EQ(lines[1], QStringLiteral("FALSIFICADO"));

  // Deleting the request is what revokes its card: the code's signature is unchanged, but the
  // server no longer finds the row behind it.
  direct()->execute(QStringLiteral("DELETE FROM NM_VOREL WHERE COD_EMPR = 1 AND RMT_SOLI = 4"));
  const Run revoked = run({QStringLiteral("card"), QStringLiteral("verify"), code});
  EXPECT_EQ(revoked.code, 1);
  EXPECT_TRUE(revoked.out.startsWith(QLatin1String("REVOCADO"))) << revoked.out.toStdString();
  // Offline a revoked card is still well signed: only the server knows it was revoked.
  EXPECT_EQ(
      run({QStringLiteral("card"), QStringLiteral("verify"), QStringLiteral("--public-key"), publicKey, code}, false)
          .code,
      0);

  // A picture that does not exist must not pass for a good card: the status is 1 and the reason
  // goes to the error output.
  const Run nothing = run({QStringLiteral("card"), QStringLiteral("verify"), QStringLiteral("--file"),
                           dir_.filePath(QStringLiteral("no-such.png"))});
  EXPECT_EQ(nothing.code, 1);
  EXPECT_FALSE(nothing.err.isEmpty());
  client->disconnect();
}

INSTANTIATE_TEST_SUITE_P(Engines, CardVerifyCommandTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const auto& testInfo) { return engineName(testInfo.param); });

#endif

}  // namespace
}  // namespace zentio::server::testing
