#pragma once

// One SOAP 1.1 call over HTTP, synchronous as the suite's service clients are: the request is posted and a local
// event loop waits for the answer, never longer than the timeout. User input stays queued meanwhile, so no form
// action runs inside a call.

#include "net/xml_node.h"

#include <QString>
#include <QUrl>

namespace zentio::net {

struct SoapCallOptions {
  int timeoutMs = 30000;
  // An answer larger than this is refused: these services answer documents of a few hundred kilobytes.
  qint64 maxAnswerBytes = qint64{16} * 1024 * 1024;
};

// Posts the body element to the endpoint with the SOAP action and answers the answer's body element. Raises
// Exception for a transport failure, a timeout, a refused answer or an HTTP error, and SoapFault for a Fault.
// Redirections are not followed: an endpoint is configured, never discovered.
XmlNode soapCall(const QUrl& endpoint, const QString& soapAction, const XmlNode& request,
                 const SoapCallOptions& options = {});

}  // namespace zentio::net
