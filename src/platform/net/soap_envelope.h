#pragma once

// SOAP 1.1 envelopes, document/literal: the request body element written into an envelope, and the answer's
// body element read back out of one. A Fault in the answer is raised with the service's own text.

#include "net/xml_node.h"
#include "util/exceptions.h"

#include <QByteArray>
#include <QString>

namespace zentio::net {

inline constexpr char kSoap11EnvelopeNs[] = "http://schemas.xmlsoap.org/soap/envelope/";

// A SOAP Fault: the message is the fault string, as the service wrote it.
class SoapFault : public Exception {
 public:
  SoapFault(QString faultCode, const QString& faultString);
  const QString& faultCode() const { return faultCode_; }

 private:
  QString faultCode_;
};

// UTF-8 envelope with the element as the only child of the body.
QByteArray writeSoapEnvelope(const XmlNode& bodyElement);

// The first element inside the body. Raises SoapFault for a Fault and Exception for anything that is not a
// SOAP 1.1 envelope (document type declarations included: a service answer never needs one).
XmlNode readSoapBody(const QByteArray& envelope);

}  // namespace zentio::net
