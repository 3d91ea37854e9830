// Mail over a real SMTP server on loopback: plain, TLS from the first byte and STARTTLS, with and without a
// login; what arrives (subject, body, attachments) and the texts of the failures.

#include "smtp_sink.h"

#include "notes/core/mail_errors.h"
#include "notes/core/smtp_client.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace zentio::notes::testing {
namespace {

// Sends mail with SmtpClient to an SmtpSink on loopback and compares what the sink recorded with
// what was sent, or checks which error came back. Two tables of cases drive it: one where each
// combination of transport and login must deliver, and one where each row must fail with a
// connection or a sending error and deliver nothing. In both, the sink is started first, because
// the client's settings need its port and, for TLS, its certificate. A row sets the sink's mode
// and the client's switches separately, so the two sides can be made to disagree.
struct DeliveryCase {
  const char* name;
  SmtpSink::Mode mode;
  bool ssl;
  bool tls;
  // True means no login: the sink asks for none and must record none.
  bool exchange;
  // Goes to both sides, since the sink has to accept a password over an unencrypted connection and
  // the client has to be willing to send it.
  bool plainAuthOk;
};

class SmtpDeliveryTest : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(SmtpDeliveryTest, TheServerReceivesSubjectBodyAndAttachments) {
  const DeliveryCase& c = GetParam();
  SmtpSink sink;
  QString why;
  SmtpSink::Options options{c.mode, c.exchange ? QString() : QStringLiteral("ana@zentio.test:s3cr3t"), c.plainAuthOk};
  ASSERT_TRUE(sink.start(options, &why)) << why.toStdString();

  QTemporaryDir dir;
  const QString first = dir.filePath(QStringLiteral("informe.txt"));
  const QString second = dir.filePath(QStringLiteral("foto.bin"));
  {
    // Leaving the braces closes the files, so their bytes are on disk before they are attached.
    QFile f(first);
    f.open(QIODevice::WriteOnly);
    f.write("línea uno\n");
    QFile g(second);
    g.open(QIODevice::WriteOnly);
    // The length is spelled out because the content starts with a zero byte, where a plain text
    // would end. The 13 bytes are the twelve written characters and the literal's closing zero,
    // and the check below uses the same count.
    g.write(QByteArray("\x00\x01\xff\xfe binario", 13));
  }

  MailSettings settings;
  settings.host = QStringLiteral("127.0.0.1");
  settings.port = sink.port();
  settings.useSsl = c.ssl;
  settings.useTls = c.tls;
  settings.useExchange = c.exchange;
  settings.caFile = sink.certificate().certFile;
  settings.allowPlainPassword = c.plainAuthOk;
  // The body separates lines with a bare carriage return, which has to reach the server as proper
  // mail line ends; the accents in name, subject and body must survive the encoding.
  MailMessage message{QStringLiteral("ana@zentio.test"),
                      QStringLiteral("Ana Pérez"),
                      {QStringLiteral("luis@zentio.test")},
                      QStringLiteral("Revisión del carné"),
                      QStringLiteral("\rFecha: 01/02/2027\r\r1: primera línea"),
                      {first, second}};
  // The credentials are passed in every row, even where no login is wanted, so an empty login at
  // the sink shows that the client held them back.
  SmtpClient(settings).send({QStringLiteral("ana@zentio.test"), QStringLiteral("s3cr3t")}, message);

  const std::vector<ReceivedMail> mails = sink.messages();
  ASSERT_EQ(mails.size(), 1u);
  const ReceivedMail& m = mails.front();
  EXPECT_EQ(m.subject, QStringLiteral("Revisión del carné"));
  EXPECT_EQ(m.from, QStringLiteral("Ana Pérez <ana@zentio.test>"));
  EXPECT_EQ(m.envelopeFrom, QStringLiteral("ana@zentio.test"));
  // The envelope carries bare addresses, while the From header above also has the display name.
  EXPECT_EQ(m.envelopeTo, QStringList{QStringLiteral("luis@zentio.test")});
  EXPECT_EQ(m.login, c.exchange ? QString() : QStringLiteral("ana@zentio.test"));
  // Either switch must end in an encrypted session: TLS from the first byte or the upgrade through
  // STARTTLS.
  EXPECT_EQ(m.tls, c.ssl || c.tls);
  QString body = m.body;
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (body.endsWith(u'\n')) body.chop(1);  // the reader's own end of the last line
  EXPECT_EQ(body, QStringLiteral("\nFecha: 01/02/2027\n\n1: primera línea")) << body.toStdString();
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[0].fileName, QStringLiteral("informe.txt"));
  EXPECT_EQ(m.attachments[0].content, QByteArray("línea uno\n"));
  EXPECT_EQ(m.attachments[1].fileName, QStringLiteral("foto.bin"));
  EXPECT_EQ(m.attachments[1].content, QByteArray("\x00\x01\xff\xfe binario", 13));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, SmtpDeliveryTest,
    ::testing::Values(DeliveryCase{"PlainWithoutLogin", SmtpSink::Mode::Plain, false, false, true, false},
                      DeliveryCase{"PlainLoginAllowedExplicitly", SmtpSink::Mode::Plain, false, false, false, true},
                      DeliveryCase{"ImplicitTlsWithLogin", SmtpSink::Mode::ImplicitTls, true, false, false, false},
                      DeliveryCase{"StartTlsWithLogin", SmtpSink::Mode::StartTls, false, true, false, false},
                      DeliveryCase{"StartTlsWithoutLogin", SmtpSink::Mode::StartTls, false, true, true, false}),
    [](const auto& row) { return std::string(row.param.name); });

// How each failure reaches the user: a connection error with the host, or a sending error.
struct FailureCase {
  const char* name;
  SmtpSink::Mode mode;
  bool ssl;
  bool tls;
  bool exchange;
  bool plainAuthOk;
  // False leaves the CA file unset, so the client has no reason to accept the sink's certificate.
  bool trustCertificate;
  const char* password;
  // Sends the client to a port where nobody listens, while the sink still runs and can show that
  // it got nothing.
  bool closedPort;
  bool noRecipient;
  bool connectError;  // else a sending error
};

class SmtpFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(SmtpFailureTest, NothingIsDeliveredAndTheErrorSaysWhy) {
  const FailureCase& c = GetParam();
  SmtpSink sink;
  QString why;
  // The sink expects the same password in every row; a row with another one, "otra-clave", makes
  // the login fail.
  ASSERT_TRUE(sink.start({c.mode, QStringLiteral("ana@zentio.test:s3cr3t"), c.plainAuthOk}, &why)) << why.toStdString();
  MailSettings settings;
  settings.host = QStringLiteral("127.0.0.1");
  settings.port = c.closedPort ? freeLoopbackPort() : sink.port();
  settings.useSsl = c.ssl;
  settings.useTls = c.tls;
  settings.useExchange = c.exchange;
  if (c.trustCertificate) settings.caFile = sink.certificate().certFile;
  settings.allowPlainPassword = c.plainAuthOk;
  MailMessage message{QStringLiteral("ana@zentio.test"),
                      QStringLiteral("Ana"),
                      c.noRecipient ? QStringList() : QStringList{QStringLiteral("luis@zentio.test")},
                      QStringLiteral("Tema"),
                      QStringLiteral("\rTexto"),
                      {}};
  const QString password = QString::fromLatin1(c.password);
  // Returning normally fails the test, and so does an exception of a type not caught below. Each
  // handler then checks that its type is the one the row expects.
  try {
    SmtpClient(settings).send({QStringLiteral("ana@zentio.test"), password}, message);
    FAIL() << "the mail was sent";
  } catch (const EMailConnectError& e) {
    EXPECT_TRUE(c.connectError) << e.message().toStdString();
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Imposible conectar con el servidor \"127.0.0.1\"\r")))
        << e.message().toStdString();
    // Longer than the fixed opening, so a reason must follow the host's name.
    EXPECT_GT(e.message().size(), QStringLiteral("Imposible conectar con el servidor \"127.0.0.1\"\r").size());
    // Each text contains the empty string, so rows without a password would fail this check for no
    // reason.
    if (!password.isEmpty()) {
      EXPECT_FALSE(e.message().contains(password));
    }
  } catch (const EMailSendError& e) {
    // Here the server was reached and the mail failed afterwards, as with a wrong password or no
    // recipient.
    EXPECT_FALSE(c.connectError) << e.message().toStdString();
    EXPECT_FALSE(e.message().isEmpty());
    if (!password.isEmpty()) {
      EXPECT_FALSE(e.message().contains(password));
    }
  }
  EXPECT_TRUE(sink.messages().empty());
}

// The rows include refusals to fall back: when STARTTLS is wanted but not offered the client must
// not go on in plain, and a password is not sent unencrypted unless that is allowed. Both count as
// connection errors.
INSTANTIATE_TEST_SUITE_P(Failures, SmtpFailureTest,
                         ::testing::Values(FailureCase{"NobodyListens", SmtpSink::Mode::Plain, false, false, true,
                                                       false, true, "", true, false, true},
                                           FailureCase{"UntrustedCertificateTls", SmtpSink::Mode::ImplicitTls, true,
                                                       false, false, false, false, "s3cr3t", false, false, true},
                                           FailureCase{"UntrustedCertificateStartTls", SmtpSink::Mode::StartTls, false,
                                                       true, false, false, false, "s3cr3t", false, false, true},
                                           FailureCase{"StartTlsNotOffered", SmtpSink::Mode::Plain, false, true, true,
                                                       false, true, "", false, false, true},
                                           FailureCase{"PasswordNeverSentInTheClear", SmtpSink::Mode::Plain, false,
                                                       false, false, false, true, "s3cr3t", false, false, true},
                                           FailureCase{"WrongPassword", SmtpSink::Mode::ImplicitTls, true, false, false,
                                                       false, true, "otra-clave", false, false, false},
                                           FailureCase{"NoRecipient", SmtpSink::Mode::ImplicitTls, true, false, false,
                                                       false, true, "s3cr3t", false, true, false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zentio::notes::testing
