// Answers of the attachment service: any bytes give its results or a SoapFault or an Exception; a result that
// parses is written and read again to the same value.

#include "fuzz_support.h"

#include "language/attachment_contracts.h"
#include "net/soap_envelope.h"

namespace {

template <typename T>
void again(const T& value, const QString& name) {
  const QString ns = QString::fromLatin1(zentio::language::kAttachmentDataContractNs);
  const zentio::net::XmlNode node = zentio::language::toXml(value, ns, name);
  if (zentio::language::readXml<T>(&node) != value) zentio::fuzz::broken("a result reads back otherwise", name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zentio::language;
  const QByteArray envelope = zentio::fuzz::bytesOf(data, size);
  try {
    if (const std::optional<T_SALIDA> salida = readSalidaResult(envelope, QStringLiteral("ViewListOfAttachments"))) {
      again(*salida, QStringLiteral("ViewListOfAttachmentsResult"));
    }
    readBytesResult(envelope, QStringLiteral("GetFileFromNativeStorage"));
    readIntegerResult(envelope, QStringLiteral("GetInterfaceInstalledOnServer"));
    const zentio::net::XmlNode body = zentio::net::readSoapBody(envelope);
    if (const std::optional<ObjectFileSOAP> soap = readXml<ObjectFileSOAP>(body.child(QStringLiteral("parameters")))) {
      again(*soap, QStringLiteral("parameters"));
    }
    if (const std::optional<ObjectFileMTOM> mtom = readXml<ObjectFileMTOM>(body.child(QStringLiteral("parameters")))) {
      again(*mtom, QStringLiteral("parameters"));
    }
  } catch (const zentio::Exception&) {
  }
  return 0;
}
