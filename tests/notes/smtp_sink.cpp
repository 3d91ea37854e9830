/*
 * Runs a Python SMTP server as a child process and reads back the mail it stores. start() makes a
 * certificate in the temporary folder, picks a port, launches the script and returns once the
 * script has printed READY. From then on the mail folder is the link between the two sides:
 * messages() pairs each .eml file with the .json envelope of the same name and has a second,
 * short-lived Python process turn the message into JSON. The destructor ends the server, so the
 * object must live as long as a test needs to send.
 */
#include "smtp_sink.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace zentio::notes::testing {

namespace {

// Debian's interpreter: the one python3-aiosmtpd is installed for, whatever else is on the path.
const QString kPython = QStringLiteral("/usr/bin/python3");

// The environment variable, when set, wins over the path compiled in under the same name.
QString sourceFile(const QString& name) {
  return QDir(qEnvironmentVariable("ZENTIO_SOURCE_DIR", QStringLiteral(ZENTIO_SOURCE_DIR)))
      .filePath(QStringLiteral("tests/notes/") + name);
}

// Decodes one received message with Python's email package into JSON.
const char* const kParse = R"PY(
import base64, email, email.policy, json, sys
m = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.default)
body = m.get_body(preferencelist=("plain",))
out = {"subject": str(m["subject"]), "from": str(m["from"]), "to": str(m["to"]),
       "body": body.get_content() if body else "", "attachments": []}
for part in m.iter_attachments():
    out["attachments"].append({"name": part.get_filename(),
                               "content": base64.b64encode(part.get_content()).decode()})
print(json.dumps(out))
)PY";

}  // namespace

TestCertificate TestCertificate::make(const QString& dir, QString* error) {
  TestCertificate c{QDir(dir).filePath(QStringLiteral("cert.pem")), QDir(dir).filePath(QStringLiteral("key.pem"))};
  QProcess openssl;
  // -nodes leaves the key without a passphrase, so nothing prompts for one. The subjectAltName
  // carries both the address and the name, because TLS clients match the host against it.
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"), QStringLiteral("-keyout"), c.keyFile,
                 QStringLiteral("-out"), c.certFile});
  // The wait also fails when openssl could not be started at all; the message then ends without
  // any openssl output.
  if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
    *error = QStringLiteral("openssl could not make a test certificate: ") +
             QString::fromLocal8Bit(openssl.readAllStandardError());
    return {};
  }
  return c;
}

// Closing the server's standard input is the request to stop; after 5 seconds it is killed, and
// the second wait collects the ended process. dir_ is declared before process_, so the folder is
// removed only after the process object is gone.
SmtpSink::~SmtpSink() {
  if (process_) {
    process_->closeWriteChannel();
    if (!process_->waitForFinished(5000)) {
      process_->kill();
      process_->waitForFinished(2000);
    }
  }
}

bool SmtpSink::start(const Options& options, QString* error) {
  folder_ = dir_.filePath(QStringLiteral("mail"));
  QDir().mkpath(folder_);
  certificate_ = TestCertificate::make(dir_.path(), error);
  // make() has already filled error. The certificate is made in every mode, Plain included, since
  // its paths are always passed to the script.
  if (certificate_.certFile.isEmpty()) return false;
  port_ = freeLoopbackPort();
  QStringList args{sourceFile(QStringLiteral("smtp_sink.py")),
                   QStringLiteral("--port"),
                   QString::number(port_),
                   QStringLiteral("--folder"),
                   folder_,
                   QStringLiteral("--cert"),
                   certificate_.certFile,
                   QStringLiteral("--key"),
                   certificate_.keyFile};
  if (options.mode == Mode::ImplicitTls) args << QStringLiteral("--tls");
  if (options.mode == Mode::StartTls) args << QStringLiteral("--starttls");
  if (!options.login.isEmpty()) args << QStringLiteral("--login") << options.login;
  if (options.plainAuthOk) args << QStringLiteral("--plain-auth-ok");
  process_ = std::make_unique<QProcess>();
  // Separate channels keep the READY search on standard output and leave standard error unread for
  // the failure message below.
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  process_->start(kPython, args);
  if (!process_->waitForStarted(10000)) {
    *error = QStringLiteral("cannot start %1: %2").arg(kPython, process_->errorString());
    return false;
  }
  // waitForStarted only shows that the interpreter runs; READY shows that the script got through
  // its setup. Other output keeps the loop going, and it ends when 20 seconds pass in silence or
  // the process exits.
  while (process_->waitForReadyRead(20000)) {
    if (process_->readAllStandardOutput().contains("READY")) return true;
  }
  *error = QStringLiteral("the SMTP server did not start (python3-aiosmtpd installed?): ") +
           QString::fromLocal8Bit(process_->readAllStandardError());
  return false;
}

// The folder is read anew on each call, and the order of the result is the order of the file
// names.
std::vector<ReceivedMail> SmtpSink::messages() const {
  std::vector<ReceivedMail> all;
  const QStringList files = QDir(folder_).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
  for (const QString& name : files) {
    const QString eml = QDir(folder_).filePath(name);
    ReceivedMail mail;
    // Cutting four characters removes ".eml", so "a.eml" leads to "a.json".
    QFile envelopeFile(eml.chopped(4) + QStringLiteral(".json"));
    envelopeFile.open(QIODevice::ReadOnly);
    const QJsonObject envelope = QJsonDocument::fromJson(envelopeFile.readAll()).object();
    mail.envelopeFrom = envelope.value(u"from").toString();
    for (const auto& to : envelope.value(u"to").toArray()) mail.envelopeTo << to.toString();
    mail.login = envelope.value(u"login").toString();
    mail.tls = envelope.value(u"tls").toBool();

    QProcess parse;
    // With -c the script text is the program and the message path becomes sys.argv[1].
    parse.start(kPython, {QStringLiteral("-c"), QString::fromLatin1(kParse), eml});
    parse.waitForFinished(30000);
    const QJsonObject parsed = QJsonDocument::fromJson(parse.readAllStandardOutput()).object();
    mail.subject = parsed.value(u"subject").toString();
    mail.from = parsed.value(u"from").toString();
    mail.to = parsed.value(u"to").toString();
    mail.body = parsed.value(u"body").toString();
    for (const auto& a : parsed.value(u"attachments").toArray()) {
      // Attachments travel as base64 because JSON cannot hold raw bytes.
      mail.attachments.push_back({a.toObject().value(u"name").toString(),
                                  QByteArray::fromBase64(a.toObject().value(u"content").toString().toLatin1())});
    }
    all.push_back(std::move(mail));
  }
  return all;
}

}  // namespace zentio::notes::testing
