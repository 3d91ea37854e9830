#pragma once

// A real SMTP server on loopback for the notes tests: Debian's python3-aiosmtpd run by smtp_sink.py, plain,
// with TLS from the first byte or with STARTTLS required, on a test certificate made with openssl at test time.
// The messages it received are read back from the folder it writes them to and parsed by Python's email
// package, so the test sees what a mail reader would.

#include "support/ports.h"

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace zentio::notes::testing {

// A self-signed certificate for 127.0.0.1 and localhost, and its key.
struct TestCertificate {
  QString certFile;
  QString keyFile;
  // Empty when openssl could not make it, with the reason in error.
  static TestCertificate make(const QString& dir, QString* error);
};

struct ReceivedAttachment {
  QString fileName;
  QByteArray content;
};

struct ReceivedMail {
  QString envelopeFrom;
  QStringList envelopeTo;
  QString login;  // empty: no login
  bool tls = false;
  QString subject;
  QString from;  // the From header, decoded
  QString to;
  QString body;  // the text part, decoded, line ends as received (CR LF)
  std::vector<ReceivedAttachment> attachments;
};

class SmtpSink {
 public:
  enum class Mode { Plain, ImplicitTls, StartTls };
  struct Options {
    Mode mode = Mode::Plain;
    QString login;  // "user:password" accepted; empty: no login needed
    bool plainAuthOk = false;
  };

  SmtpSink() = default;
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  // Starts the server; false with the reason when it cannot (python3-aiosmtpd missing, openssl failing).
  bool start(const Options& options, QString* error);
  int port() const { return port_; }
  const TestCertificate& certificate() const { return certificate_; }
  // Every message received so far, in order.
  std::vector<ReceivedMail> messages() const;

 private:
  QTemporaryDir dir_;
  QString folder_;
  TestCertificate certificate_;
  std::unique_ptr<QProcess> process_;
  int port_ = 0;
};

using ::zentio::support::freeLoopbackPort;

}  // namespace zentio::notes::testing
