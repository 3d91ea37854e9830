#pragma once

// The two contracts of the suite's attachment file service, registered with the process's SOAP registry when the
// module loads: IMTOMServiceManager and IHTTPRIOServiceManager, document style, UTF-8, the SOAP action of an
// operation being the contract's namespace, "/", the contract's name, "/" and the operation's name. Nothing of the
// module calls them yet; the requests and answers below are what a caller would send and read.

#include "language/attachment_types.h"
#include "net/soap_registry.h"
#include "net/xml_node.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace zentio::language {

inline constexpr char kMtomContract[] = "IMTOMServiceManager";
inline constexpr char kHttpRioContract[] = "IHTTPRIOServiceManager";

const net::SoapContract& mtomServiceContract();
const net::SoapContract& httpRioServiceContract();
// Both contracts and the complex types under their element names; registering again changes nothing.
void registerAttachmentContracts();

// An argument of the operation as its contract names and qualifies it.
net::XmlNode attachmentArgument(const net::SoapOperation& operation, const QString& argument, const QString& text);
net::XmlNode attachmentArgument(const net::SoapOperation& operation, const QString& argument, const OptBytes& bytes);
template <typename T>
net::XmlNode attachmentArgument(const net::SoapOperation& operation, const QString& argument, const T& value) {
  for (const net::SoapPart& part : operation.arguments) {
    if (part.name == argument) return toXml(value, part.ns, part.name);
  }
  return toXml(value, QString(), argument);
}

// The request envelope: the operation's element in the contract's namespace holding the arguments (an
// operation without arguments sends its element empty). Raises for an operation the contract lacks.
QByteArray attachmentRequest(const net::SoapContract& contract, const QString& operation,
                             std::vector<net::XmlNode> arguments = {});

// The result of an answer: the answer's body element ("<operation>Response") and in it "<operation>Result".
// A result that is missing or nil reads as nothing; a Fault raises net::SoapFault, a message that is no SOAP
// envelope raises zentio::Exception.
std::optional<T_SALIDA> readSalidaResult(const QByteArray& envelope, const QString& operation);
OptBytes readBytesResult(const QByteArray& envelope, const QString& operation);
OptInt readIntegerResult(const QByteArray& envelope, const QString& operation);

}  // namespace zentio::language
