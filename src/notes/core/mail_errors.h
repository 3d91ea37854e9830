#pragma once

// What sending a mail can fail with. The connection error's message is the full text the user sees; a sending
// error is shown with its class name, as the suite names the error kinds of its mail client.

#include "util/exceptions.h"

namespace zentio::notes {

// The mail server could not be reached, or the secure connection to it could not be made.
class EMailConnectError : public Exception {
 public:
  // "Imposible conectar con el servidor "HOST"" CR and the reason.
  EMailConnectError(const QString& host, const QString& reason);
};

// The server was reached but did not take the mail (no recipient, a refused login, a refused address...).
class EMailSendError : public Exception {
 public:
  using Exception::Exception;
  static QString className() { return QStringLiteral("EMailSendError"); }
};

}  // namespace zentio::notes
