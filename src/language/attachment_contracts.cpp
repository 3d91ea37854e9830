/*
 * Builds the two SOAP contracts of the attachment service from tables of operation rows and shapes
 * the messages around a call. A row goes through contractOf into a SoapOperation, and
 * registerAttachmentContracts hands the finished contracts to the registry. For a request,
 * attachmentArgument makes the argument nodes and attachmentRequest wraps them in an envelope. For
 * an answer, the read functions parse the envelope, find the result element by the operation's
 * name and decode it.
 */
#include "language/attachment_contracts.h"

#include "net/soap_envelope.h"
#include "util/exceptions.h"

#include <mutex>

namespace zentio::language {

namespace {

// One line of a contract table. The name also forms the tail of the SOAP action and, with "Result"
// added, the name of the result, so a change here alters all three.
struct OperationRow {
  const char* name;
  std::vector<net::SoapPart> arguments;
  const char* resultType;  // nullptr: none
};

net::SoapPart bytesArgument() {
  return {QStringLiteral("P_ObjectFileSOAP"), QString(), QStringLiteral("bytes")};
}
// The argument is called P_KEY_FILE whichever key it carries; only the type differs, so the caller
// must pass the struct that the table row names.
net::SoapPart keyArgument(const char* type) {
  return {QStringLiteral("P_KEY_FILE"), QString::fromLatin1(kAttachmentDataContractNs), QString::fromLatin1(type)};
}
net::SoapPart textArgument(const char* name) {
  return {QString::fromLatin1(name), QString(), QStringLiteral("string")};
}

// A result of type T_SALIDA is qualified with the data-contract namespace; bytes are unqualified; the one integer
// result is in the contract's namespace, as its operation's elements are.
net::SoapPart resultOf(const QString& contractNs, const QString& operation, const char* type) {
  // Must come first: without it an operation such as LoadFileInServer would be given a part named
  // LoadFileInServerResult in the contract's namespace, although it has no result.
  if (!type) return {};
  const QString name = operation + QStringLiteral("Result");
  const QString t = QString::fromLatin1(type);
  if (t == QLatin1String("T_SALIDA")) return {name, QString::fromLatin1(kAttachmentDataContractNs), t};
  if (t == QLatin1String("bytes")) return {name, QString(), t};
  return {name, contractNs, t};
}

net::SoapContract contractOf(const char* name, const char* ns, const std::vector<OperationRow>& rows) {
  net::SoapContract contract;
  contract.name = QString::fromLatin1(name);
  contract.ns = QString::fromLatin1(ns);
  contract.operations.reserve(rows.size());
  for (const OperationRow& row : rows) {
    net::SoapOperation op;
    op.name = QString::fromLatin1(row.name);
    // The contract's namespace and name are set before the loop because each action is built from
    // them; DeleteFileByKey of the second contract ends in
    // "/IHTTPRIOServiceManager/DeleteFileByKey".
    op.soapAction = contract.ns + QLatin1Char('/') + contract.name + QLatin1Char('/') + op.name;
    op.arguments = row.arguments;
    op.result = resultOf(contract.ns, op.name, row.resultType);
    contract.operations.push_back(std::move(op));
  }
  return contract;
}

// Null when the answer has no such child. The readers keep the parsed body in a local variable
// while they use this pointer.
const net::XmlNode* resultNode(const net::XmlNode& body, const QString& operation) {
  return body.child(operation + QStringLiteral("Result"));
}

}  // namespace

// The static is built on the first call, concurrent first callers wait for it, and later calls
// return the same object.
const net::SoapContract& mtomServiceContract() {
  static const net::SoapContract contract = [] {
    // Both file objects travel under the element name "parameters" and differ only in type: this
    // one serves LoadFileOnNativeStorage, the other LoadFileInServer.
    const net::SoapPart mtomObject{QStringLiteral("parameters"), QString::fromLatin1(kMtomServiceNs),
                                   QStringLiteral("ObjectFileMTOM")};
    const net::SoapPart soapObject{QStringLiteral("parameters"), QString::fromLatin1(kMtomServiceNs),
                                   QStringLiteral("ObjectFileSOAP")};
    const char* salida = "T_SALIDA";
    const char* bytes = "bytes";
    return contractOf(kMtomContract, kMtomServiceNs,
                      {{"LoadFileOnNativeStorage", {mtomObject}, nullptr},
                       {"LoadFileOnNativeStorageQuenira", {bytesArgument()}, salida},
                       {"MigrateFileOnNativeStorage", {bytesArgument()}, salida},
                       {"ViewListOfAttachments", {}, salida},
                       {"GetFileFromNativeStorage", {}, bytes},
                       {"DropFileOnNativeStorage", {}, salida},
                       {"DropAllFilesOnNativeStorage", {}, salida},
                       {"CreateItemsAppSettings", {}, salida},
                       {"SetDBConnectionAppSettings", {textArgument("CONN"), textArgument("PROVIDER")}, salida},
                       {"SetImpersonationAppSettings",
                        {textArgument("USER"), textArgument("PASSWORD"), textArgument("DOMAIN")},
                        salida},
                       {"IsServiceOnline", {}, salida},
                       {"LoadFileInServer", {soapObject}, nullptr},
                       {"GetFileUploadFromDataBase", {}, bytes},
                       {"DeleteFileOnDataBase", {}, salida},
                       {"DeleteAllFileOnDataBase", {}, salida},
                       {"GetFileNameFromDataBase", {}, salida},
                       {"GetFileNameFromGuidW", {keyArgument("T_KEY_HEADER_ATACHMENT")}, salida},
                       {"GetFileNameFromDataBaseW", {keyArgument("T_KEY_FILE")}, salida},
                       {"GetFileUploadFromDataBaseW", {keyArgument("T_KEY_FILE")}, bytes},
                       {"DeleteFileOnDataBaseW", {keyArgument("T_KEY_FILE")}, salida},
                       {"DropFileOnNativeStorageW", {keyArgument("T_KEY_DETAIL_ATACHMENT")}, salida},
                       {"GetFileFromNativeStorageW", {keyArgument("T_KEY_DETAIL_ATACHMENT")}, bytes},
                       {"GetFileFromStorageGUID", {keyArgument("T_KEY_HEADER_ATACHMENT")}, bytes},
                       {"ViewListOfAttachmentsW", {keyArgument("T_KEY_HEADER_ATACHMENT")}, salida}});
  }();
  return contract;
}

const net::SoapContract& httpRioServiceContract() {
  static const net::SoapContract contract = contractOf(kHttpRioContract, kHttpRioServiceNs,
                                                       {{"DeleteFileByKey", {}, "T_SALIDA"},
                                                        {"GetFileNameByKey", {}, "T_SALIDA"},
                                                        {"GetFileUploadByKey", {}, "bytes"},
                                                        {"LoadInIntegrationServer", {bytesArgument()}, "T_SALIDA"},
                                                        {"GetInterfaceInstalledOnServer", {}, "int"},
                                                        {"GetURLDocumentViewerOnServer", {}, "T_SALIDA"}});
  return contract;
}

void registerAttachmentContracts() {
  static std::once_flag once;
  // Concurrent callers wait until the first has finished. If registering throws, the flag stays
  // unset and the next call runs the whole block again.
  std::call_once(once, [] {
    net::SoapRegistry& registry = net::SoapRegistry::instance();
    registry.registerContract(mtomServiceContract());
    registry.registerContract(httpRioServiceContract());
    const QString dataContract = QString::fromLatin1(kAttachmentDataContractNs);
    for (const char* type : {"T_SALIDA", "T_KEY_HEADER_ATACHMENT", "T_KEY_DETAIL_ATACHMENT", "T_KEY_FILE",
                             "T_FILE_DATABASE", "T_INFO_FILE", "T_OPTIONS"}) {
      registry.registerType({QString::fromLatin1(type), dataContract, QString::fromLatin1(type)});
    }
    for (const char* type : {"ObjectFileMTOM", "ObjectFileSOAP"}) {
      registry.registerType(
          {QString::fromLatin1(type), QString::fromLatin1(kMtomServiceNs), QString::fromLatin1(type)});
    }
  });
}

// An argument name the operation lacks is not an error: ns stays unset and the node is written
// without a namespace.
net::XmlNode attachmentArgument(const net::SoapOperation& operation, const QString& argument, const QString& text) {
  QString ns;
  for (const net::SoapPart& part : operation.arguments) {
    if (part.name == argument) ns = part.ns;
  }
  net::XmlNode node(ns, argument, text);
  // A null string becomes nil, while a string that is empty but not null is sent as an empty
  // element.
  node.nil = text.isNull();
  return node;
}

net::XmlNode attachmentArgument(const net::SoapOperation& operation, const QString& argument, const OptBytes& bytes) {
  net::XmlNode node =
      attachmentArgument(operation, argument, bytes ? QString::fromLatin1(bytes->toBase64()) : QString());
  // Set again from the optional itself, so that a present array of zero bytes is not marked nil
  // even if its Base64 text is a null string.
  node.nil = !bytes;
  return node;
}

QByteArray attachmentRequest(const net::SoapContract& contract, const QString& operation,
                             std::vector<net::XmlNode> arguments) {
  // Only the operation's name is checked; the arguments go out in the order given, and their names
  // and number are not compared with the contract.
  if (!contract.operation(operation)) {
    throw Exception(QStringLiteral("El contrato %1 no tiene la operación %2").arg(contract.name, operation));
  }
  net::XmlNode request(contract.ns, operation);
  request.children = std::move(arguments);
  return net::writeSoapEnvelope(request);
}

std::optional<T_SALIDA> readSalidaResult(const QByteArray& envelope, const QString& operation) {
  const net::XmlNode body = net::readSoapBody(envelope);
  return readXml<T_SALIDA>(resultNode(body, operation));
}

OptBytes readBytesResult(const QByteArray& envelope, const QString& operation) {
  const net::XmlNode body = net::readSoapBody(envelope);
  const net::XmlNode* result = resultNode(body, operation);
  // An element that is there but empty passes this test and gives an empty array, which callers
  // can tell from nullopt.
  if (!result || result->nil) return std::nullopt;
  return QByteArray::fromBase64(result->text.trimmed().toLatin1());
}

OptInt readIntegerResult(const QByteArray& envelope, const QString& operation) {
  const net::XmlNode body = net::readSoapBody(envelope);
  const net::XmlNode* result = resultNode(body, operation);
  if (!result || result->nil) return std::nullopt;
  bool ok = false;
  // Text that is no number or lies outside int clears ok: "2147483648" reads as nothing,
  // "2147483647" as its value.
  const int value = result->text.trimmed().toInt(&ok);
  return ok ? OptInt(value) : std::nullopt;
}

}  // namespace zentio::language
