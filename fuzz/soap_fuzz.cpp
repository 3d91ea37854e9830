// Web service answers: any bytes give the body element, a SoapFault or an Exception, however deep or wide.

#include "fuzz_support.h"

#include "net/soap_envelope.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const zentio::net::XmlNode body = zentio::net::readSoapBody(zentio::fuzz::bytesOf(data, size));
    body.child(QStringLiteral("return"));
  } catch (const zentio::Exception&) {
  }
  return 0;
}
