#pragma once

// Sends a mail over SMTP with libcurl: plain, TLS from the first byte ("USEASSL") or required STARTTLS
// ("USETLS"); the server's certificate and name are always verified, and TLS 1.2 is the lowest version offered.
// The mailbox password is only sent over TLS, unless the settings explicitly allow it without. Each send makes
// its own connection and closes it, whatever happens.

#include "notes/core/mail_message.h"
#include "notes/core/mail_settings.h"

namespace zentio::notes {

class SmtpClient {
 public:
  explicit SmtpClient(MailSettings settings) : settings_(std::move(settings)) {}

  // Raises EMailConnectError when the server cannot be reached securely as configured, EMailSendError when it
  // does not take the mail (or there is nobody to send it to).
  void send(const MailAccount& account, const MailMessage& message) const;

  // Text with every line ending (CR, LF or CR LF) as CR LF, the form mail text travels in.
  static QString withCrLf(const QString& text);
  // A header value as RFC 2047 encoded words when it is not plain ASCII.
  static QByteArray headerText(const QString& text);

 private:
  MailSettings settings_;
};

}  // namespace zentio::notes
