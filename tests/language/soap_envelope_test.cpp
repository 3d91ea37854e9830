// Reading the answers of a SOAP 1.1 service: the body element, a Fault raised with the service's text, and
// what is not an envelope refused before anything is read from it.

#include "net/soap_envelope.h"

#include "support/error_message.h"

#include <gtest/gtest.h>

namespace zentio::net {
namespace {

// One answer that must be refused, with a fragment of the reason expected in the message.
struct RefusedCase {
  const char* name;
  const char* answer;
  const char* messagePart;
};

class RefusedAnswerTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedAnswerTest, RaisesWithTheReason) {
  try {
    readSoapBody(QByteArray(GetParam().answer));
    FAIL() << "the answer was read";
  } catch (const SoapFault&) {
    // This handler stands ahead of the one for Exception so that a SoapFault is reported as a
    // failure: these answers are malformed, and none carries a Fault from the service.
    FAIL() << "not a fault";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Respuesta SOAP no válida"))) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().messagePart))) << e.message().toStdString();
  }
}

// The cases part neighbouring conditions: a body that is present without content against a body
// that is absent, and an envelope that differs from the accepted kind by its namespace. The lambda
// turns the name into the test's suffix, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Answers, RefusedAnswerTest,
    ::testing::Values(
        RefusedCase{"NotXml", "fuera de servicio", ""},
        RefusedCase{"Soap12Envelope",
                    "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
                    "SOAP 1.1"},
        RefusedCase{"EmptyBody",
                    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body></s:Body></s:Envelope>",
                    "vacío"},
        RefusedCase{"NoBody",
                    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header/></s:Envelope>",
                    "falta el cuerpo"},
        RefusedCase{"DocumentType",
                    "<!DOCTYPE s:Envelope [<!ENTITY a \"aaaaaaaaaa\">]><s:Envelope "
                    "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><R>&a;</R></s:Body></s:Envelope>",
                    "tipo de documento"},
        RefusedCase{"Truncated",
                    "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><R><A>1</A>", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// R is level 1 and depth - 1 nested elements follow, so a depth of 3 gives <R><a><a>1</a></a></R>.
// The depth must be at least 1.
QByteArray nestedAnswer(int depth, const char* where = "Body") {
  const QByteArray open = QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:") + where +
                          "><R>" + QByteArray("<a>").repeated(depth - 1) + "1";
  QByteArray close = QByteArray("</a>").repeated(depth - 1) + "</R></s:" + where + ">";
  // With the nesting placed in the header, a plain body follows it, so the missing body can't be
  // the reason for the refusal.
  if (QByteArray(where) != "Body") close += "<s:Body><R/></s:Body>";
  return open + close + "</s:Envelope>";
}

// Reading recurses per element: an answer nested deeper than any service writes is refused, in the body or in
// the header, before the stack runs out.
TEST(SoapAnswer, DeepNestingIsRefused) {
  for (const char* where : {"Body", "Header"}) {
    SCOPED_TRACE(where);
    try {
      readSoapBody(nestedAnswer(30000, where));
      // A non-fatal failure, so the header is still tried when the body case fails.
      ADD_FAILURE() << "the answer was read";
    } catch (const Exception& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Respuesta SOAP no válida: los elementos anidan más de 64 niveles"));
    }
  }
  // The limit is inclusive and counts from the body's element: 64 levels are read and 65 are
  // refused, with Envelope and Body left out of the count.
  XmlNode node = readSoapBody(nestedAnswer(64));
  int depth = 1;
  // Starting at 1 for R, the walk takes 63 steps down the first children to reach 64, which shows
  // that no level was lost in reading.
  for (const XmlNode* n = &node; !n->children.empty(); n = &n->children.front()) ++depth;
  EXPECT_EQ(depth, 64);
  EXPECT_THROW(readSoapBody(nestedAnswer(65)), Exception);
}

TEST(SoapAnswer, AFaultIsRaisedWithItsStringAndCode) {
  // The empty Header and the language attribute on the fault string are there to be passed over.
  const QByteArray answer =
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Header/><s:Body><s:Fault>"
      "<faultcode>s:Client</faultcode><faultstring xml:lang=\"es\">Programa desconocido</faultstring></s:Fault>"
      "</s:Body></s:Envelope>";
  zentio::support::errorMessage<SoapFault>([&] { readSoapBody(answer); },
                                           [&](const SoapFault& fault) {
                                             EXPECT_EQ(fault.message(), QStringLiteral("Programa desconocido"));
                                             // The code is kept as written, prefix included, and
                                             // isn't resolved to a namespace.
                                             EXPECT_EQ(fault.faultCode(), QStringLiteral("s:Client"));
                                           });
}

TEST(SoapAnswer, TypesResolveThroughTheDeclarationsInScope) {
  // The prefix q appears inside an attribute's value, where an XML parser doesn't resolve it. It
  // is declared on the Envelope, two levels above its use, so the declarations of outer elements
  // must still be known when A is read.
  const QByteArray answer =
      "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:q=\"http://www.w3.org/2001/XMLSchema\">"
      "<s:Body><R xmlns=\"urn:r\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><A i:type=\"q:int\">7</A>"
      "<B i:nil=\"true\"/></R></s:Body></s:Envelope>";
  const XmlNode body = readSoapBody(answer);
  EXPECT_EQ(body.tag, (XmlName{QStringLiteral("urn:r"), QStringLiteral("R")}));
  // Fatal on a mismatch, because the lines below index the children.
  ASSERT_EQ(body.children.size(), 2u);
  EXPECT_EQ(body.children[0].type,
            (XmlName{QStringLiteral("http://www.w3.org/2001/XMLSchema"), QStringLiteral("int")}));
  EXPECT_EQ(body.children[0].text, QStringLiteral("7"));
  EXPECT_TRUE(body.child(QStringLiteral("B"))->nil);
}

}  // namespace
}  // namespace zentio::net
