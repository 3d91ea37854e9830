// The attachment service's contracts: the registered operations with their SOAP actions, argument namespaces and
// result names; every complex type through a real envelope and back; and answers with missing, nil or extra
// elements, which parse without a crash.

#include "language/attachment_contracts.h"

#include "net/soap_envelope.h"
#include "util/exceptions.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace zentio::language {
namespace {

// Tags and registry entries hold QString while the constants are narrow strings, so both
// namespaces are converted once here.
const QString kDataContract = QString::fromLatin1(kAttachmentDataContractNs);
const QString kMtom = QString::fromLatin1(kMtomServiceNs);

// Through the envelope writer and reader, as a message travels.
template <typename T>
T roundTrip(const T& value, const QString& ns, const QString& name) {
  // The value travels as a child of a made-up operation element, because readSoapBody returns the
  // element inside the SOAP body and the value is then looked up below it by name.
  net::XmlNode body(kMtom, QStringLiteral("Envio"));
  body.add(toXml(value, ns, name));
  const net::XmlNode read = net::readSoapBody(net::writeSoapEnvelope(body));
  // The lookup needs no namespace, and readXml gives an empty optional when there is nothing to
  // read.
  const std::optional<T> back = readXml<T>(read.child(name));
  // This has to be an EXPECT: the ASSERT macros return without a value and do not compile in a
  // function that returns one.
  EXPECT_TRUE(back.has_value());
  // A lost element becomes a default value, which makes the caller's comparison fail too, unless
  // the value sent was itself a default one. For those, the has_value check above is what tells a
  // lost element from an empty one.
  return back.value_or(T{});
}

// Wraps a body fragment in a complete envelope. The prefix i is declared here so that fragments
// can write i:nil; another prefix, such as a, has to be declared in the fragment itself. The bytes
// are UTF-8, to match the XML declaration.
QByteArray answer(const QString& body) {
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                         "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"><s:Body>") +
          body + QStringLiteral("</s:Body></s:Envelope>"))
      .toUtf8();
}

TEST(AttachmentContractsTest, BothContractsAreRegisteredWithTheirOperationsInContractOrder) {
  registerAttachmentContracts();
  // The exact name lists compared below would show an operation that the second call had added
  // again.
  registerAttachmentContracts();  // once is what counts
  const net::SoapRegistry& registry = net::SoapRegistry::instance();
  const net::SoapContract* mtom = registry.contract(QStringLiteral("IMTOMServiceManager"));
  const net::SoapContract* rio = registry.contract(QStringLiteral("IHTTPRIOServiceManager"));
  // Both pointers are dereferenced from here on, so a missing contract must end the test instead
  // of crashing it.
  ASSERT_NE(mtom, nullptr);
  ASSERT_NE(rio, nullptr);
  EXPECT_EQ(mtom->ns, QStringLiteral("Nortaveil.MTOM.Documentation"));
  EXPECT_EQ(rio->ns, QStringLiteral("Nortaveil.HTTPRIO.Documentation"));
  for (const net::SoapContract* contract : {mtom, rio}) {
    EXPECT_EQ(contract->style, QStringLiteral("document"));
    EXPECT_EQ(contract->encoding, QStringLiteral("UTF-8"));
  }
  // Comparing whole lists checks the order and the completeness together: a missing, extra or
  // swapped operation makes them differ.
  QStringList names;
  for (const net::SoapOperation& op : mtom->operations) names << op.name;
  EXPECT_EQ(names, (QStringList{"LoadFileOnNativeStorage",
                                "LoadFileOnNativeStorageQuenira",
                                "MigrateFileOnNativeStorage",
                                "ViewListOfAttachments",
                                "GetFileFromNativeStorage",
                                "DropFileOnNativeStorage",
                                "DropAllFilesOnNativeStorage",
                                "CreateItemsAppSettings",
                                "SetDBConnectionAppSettings",
                                "SetImpersonationAppSettings",
                                "IsServiceOnline",
                                "LoadFileInServer",
                                "GetFileUploadFromDataBase",
                                "DeleteFileOnDataBase",
                                "DeleteAllFileOnDataBase",
                                "GetFileNameFromDataBase",
                                "GetFileNameFromGuidW",
                                "GetFileNameFromDataBaseW",
                                "GetFileUploadFromDataBaseW",
                                "DeleteFileOnDataBaseW",
                                "DropFileOnNativeStorageW",
                                "GetFileFromNativeStorageW",
                                "GetFileFromStorageGUID",
                                "ViewListOfAttachmentsW"}));
  names.clear();
  for (const net::SoapOperation& op : rio->operations) names << op.name;
  EXPECT_EQ(names, (QStringList{"DeleteFileByKey", "GetFileNameByKey", "GetFileUploadByKey", "LoadInIntegrationServer",
                                "GetInterfaceInstalledOnServer", "GetURLDocumentViewerOnServer"}));

  // A selection that covers the different shapes of an operation: no result, a complex result,
  // bytes and an integer; and no argument, one argument or several, with and without a namespace.
  const struct {
    const net::SoapContract* contract;
    const char* operation;
    const char* action;
    const char* resultType;  // "" for none
    const char* resultNs;
    // An entry that ends at the equals sign, such as USER=, expects an argument with an empty
    // namespace; P_KEY_FILE= followed by the data contract's namespace expects a qualified one.
    QStringList arguments;  // name=namespace
  } cases[] = {
      {mtom,
       "LoadFileOnNativeStorage",
       "Nortaveil.MTOM.Documentation/IMTOMServiceManager/LoadFileOnNativeStorage",
       "",
       "",
       {"parameters=Nortaveil.MTOM.Documentation"}},
      {mtom,
       "LoadFileOnNativeStorageQuenira",
       "Nortaveil.MTOM.Documentation/IMTOMServiceManager/LoadFileOnNativeStorageQuenira",
       "T_SALIDA",
       kAttachmentDataContractNs,
       {"P_ObjectFileSOAP="}},
      {mtom,
       "GetFileFromNativeStorage",
       "Nortaveil.MTOM.Documentation/IMTOMServiceManager/GetFileFromNativeStorage",
       "bytes",
       "",
       {}},
      {mtom,
       "SetImpersonationAppSettings",
       "Nortaveil.MTOM.Documentation/IMTOMServiceManager/SetImpersonationAppSettings",
       "T_SALIDA",
       kAttachmentDataContractNs,
       {"USER=", "PASSWORD=", "DOMAIN="}},
      {mtom,
       "GetFileNameFromDataBaseW",
       "Nortaveil.MTOM.Documentation/IMTOMServiceManager/GetFileNameFromDataBaseW",
       "T_SALIDA",
       kAttachmentDataContractNs,
       {QStringLiteral("P_KEY_FILE=") + kDataContract}},
      {mtom,
       "GetFileFromNativeStorageW",
       "Nortaveil.MTOM.Documentation/IMTOMServiceManager/GetFileFromNativeStorageW",
       "bytes",
       "",
       {QStringLiteral("P_KEY_FILE=") + kDataContract}},
      {rio,
       "GetInterfaceInstalledOnServer",
       "Nortaveil.HTTPRIO.Documentation/IHTTPRIOServiceManager/GetInterfaceInstalledOnServer",
       "int",
       kHttpRioServiceNs,
       {}},
      {rio,
       "LoadInIntegrationServer",
       "Nortaveil.HTTPRIO.Documentation/IHTTPRIOServiceManager/LoadInIntegrationServer",
       "T_SALIDA",
       kAttachmentDataContractNs,
       {"P_ObjectFileSOAP="}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    const net::SoapOperation* op = c.contract->operation(QString::fromLatin1(c.operation));
    // Stops at an operation that is not registered, since op is dereferenced below; the trace
    // names the one concerned.
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->soapAction, QString::fromLatin1(c.action));
    EXPECT_EQ(op->result.type, QString::fromLatin1(c.resultType));
    EXPECT_EQ(op->result.ns, QString::fromLatin1(c.resultNs));
    // The result's name is derived from the operation: GetFileFromNativeStorage gives
    // GetFileFromNativeStorageResult. With an empty result type the first character is the
    // terminator, so the name is expected to be empty as well.
    EXPECT_EQ(op->result.name, *c.resultType ? QString::fromLatin1(c.operation) + QStringLiteral("Result") : QString());
    QStringList arguments;
    // Builds the same name=namespace form as the table, so one list comparison covers the names,
    // namespaces and order of the arguments.
    for (const net::SoapPart& part : op->arguments) arguments << part.name + QLatin1Char('=') + part.ns;
    EXPECT_EQ(arguments, c.arguments);
  }
  for (const char* type : {"T_SALIDA", "T_KEY_HEADER_ATACHMENT", "T_KEY_DETAIL_ATACHMENT", "T_KEY_FILE",
                           "T_FILE_DATABASE", "T_INFO_FILE", "T_OPTIONS"}) {
    // The type must exist before the next line reads its namespace through the pointer.
    ASSERT_NE(registry.type(QString::fromLatin1(type)), nullptr) << type;
    EXPECT_EQ(registry.type(QString::fromLatin1(type))->ns, kDataContract);
  }
  // The two objects that bundle a file with its message live in the service's namespace, unlike
  // the types they contain. Mixing the two up would qualify their elements wrongly.
  EXPECT_EQ(registry.type(QStringLiteral("ObjectFileMTOM"))->ns, kMtom);
  EXPECT_EQ(registry.type(QStringLiteral("ObjectFileSOAP"))->ns, kMtom);
}

TEST(AttachmentContractsTest, EveryComplexTypeRoundTripsThroughItsXml) {
  // The angle brackets and the ampersand are markup in XML, so this text comes back intact only if
  // it is escaped on writing and restored on reading.
  const T_SALIDA salida{7, QStringLiteral("Archivo <cargado> & listo")};
  const T_KEY_HEADER_ATACHMENT header{3, QStringLiteral("6f1c2a90-0b7e-4d3c-9a51-2b1f0c9d8e77")};
  // The last member is negative, so the sign has to survive the trip as well.
  const T_KEY_DETAIL_ATACHMENT detail{12, 3, -4};
  // The last number is the largest signed 32-bit integer, the upper end of what such a member can
  // carry.
  const T_KEY_FILE key{1098765, 3, QStringLiteral("ZNmVorel"), 44, 2147483647};
  const T_FILE_DATABASE file{3,
                             QStringLiteral("foto.jpg"),
                             QStringLiteral("g-1"),
                             QStringLiteral("3|1098765"),
                             QStringLiteral("ZNmVorel"),
                             QStringLiteral("NM_VOREL"),
                             2};
  T_INFO_FILE info;
  info.CODIGO_EMPRESA = 3;
  info.CODIGO_MODULO = QStringLiteral("NM");
  info.CODIGO_PROGRAMA = QStringLiteral("ZNmVorel");
  info.EXTENSION = QStringLiteral(".pdf");
  info.FECHA_DIGITALIZACION = QStringLiteral("2026-12-24");
  // The optional holds a null QString. It may come back as an empty one, since Qt treats the two
  // as equal, but it must not come back as an absent value.
  info.FECHA_PRODUCCION = QString();  // an empty text is a text, not nil
  // This is 2 to the power of 53, plus 1, the first positive integer a double cannot hold. A trip
  // through floating point would bring back 9007199254740992 and fail the comparison.
  info.IDENTIFICACION_EMPLEADO = 9007199254740993LL;
  info.IP = QStringLiteral("10.0.0.7");
  info.MAQUINA = QStringLiteral("NOMINA-07");
  info.NOMBRE_ARCHIVO = QStringLiteral("contrato.pdf");
  // Accented letters take more than one byte in UTF-8, so a wrong encoding on either side would
  // change this text.
  info.NOMBRE_PRESENTACION = QStringLiteral("Contrato de José Ñandú");
  info.NUMERO_FOLIOS = 5;
  info.REGISTRO = 17;
  info.TIPO_DOCUMENTO = 1;
  info.USUARIO = QStringLiteral("CNOMINA");
  // The length is passed because the data starts with a zero byte; without it QByteArray would
  // stop there and be empty. It counts 3 raw bytes and 15 characters, 18 in all.
  const QByteArray payload("\x00\x01\xFFPDF-1.4 binario", 18);

  EXPECT_EQ(roundTrip(salida, kDataContract, QStringLiteral("T_SALIDA")), salida);
  // Three different key types travel under the same element name. The template argument decides
  // what is read, not the name.
  EXPECT_EQ(roundTrip(header, kDataContract, QStringLiteral("P_KEY_FILE")), header);
  EXPECT_EQ(roundTrip(detail, kDataContract, QStringLiteral("P_KEY_FILE")), detail);
  EXPECT_EQ(roundTrip(key, kDataContract, QStringLiteral("P_KEY_FILE")), key);
  EXPECT_EQ(roundTrip(file, kDataContract, QStringLiteral("T_FILE_DATABASE")), file);
  EXPECT_EQ(roundTrip(info, kDataContract, QStringLiteral("T_INFO_FILE")), info);
  // Nests two complex types and the raw bytes, so the trip also covers objects inside an object.
  const ObjectFileMTOM mtom{file, salida, payload};
  EXPECT_EQ(roundTrip(mtom, kMtom, QStringLiteral("parameters")), mtom);
  // Walks the numeric values from 0 up to SaveToService. An option with a higher value would not
  // be visited, so the upper bound has to follow the enumeration.
  for (int o = 0; o <= static_cast<int>(T_OPTIONS::SaveToService); ++o) {
    const ObjectFileSOAP soap{info, salida, payload, static_cast<T_OPTIONS>(o)};
    SCOPED_TRACE(optionName(soap.OptionsFile.value()).toStdString());
    // Name and value must map both ways, because the option travels as its name.
    EXPECT_EQ(optionOf(optionName(static_cast<T_OPTIONS>(o))), static_cast<T_OPTIONS>(o));
    EXPECT_EQ(roundTrip(soap, kMtom, QStringLiteral("parameters")), soap);
  }
  // Absent values: integers are left out, texts and bytes travel as nil; all read back absent.
  EXPECT_EQ(roundTrip(ObjectFileSOAP{}, kMtom, QStringLiteral("parameters")), ObjectFileSOAP{});
  EXPECT_EQ(roundTrip(T_INFO_FILE{}, kDataContract, QStringLiteral("T_INFO_FILE")), T_INFO_FILE{});
  const net::XmlNode empty = toXml(T_KEY_FILE{}, kDataContract, QStringLiteral("P_KEY_FILE"));
  // Of the five members, the four integers are left out when absent, so the text member is the
  // single child. The check also guards the indexing below.
  ASSERT_EQ(empty.children.size(), 1u);
  EXPECT_EQ(empty.children[0].tag.name, QStringLiteral("CODIGO_PROGRAMA"));
  // The nil mark is what tells an absent text from an empty one, such as FECHA_PRODUCCION above.
  EXPECT_TRUE(empty.children[0].nil);
  EXPECT_EQ(empty.children[0].tag.ns, kDataContract);
}

TEST(AttachmentContractsTest, RequestsCarryTheOperationsElementAndItsQualifiedArguments) {
  const net::SoapContract& contract = mtomServiceContract();
  const net::SoapOperation& op = *contract.operation(QStringLiteral("GetFileNameFromDataBaseW"));
  // The fourth member is left absent between filled ones. The comparison after reading shows that
  // the gap stays a gap and that 17 does not slide into its place.
  const T_KEY_FILE key{1098765, 3, QStringLiteral("ZNmVorel"), std::nullopt, 17};
  const QByteArray request =
      attachmentRequest(contract, op.name, {attachmentArgument(op, QStringLiteral("P_KEY_FILE"), key)});
  const net::XmlNode body = net::readSoapBody(request);
  // The operation's element is in the service's namespace while its argument, checked below, is in
  // the data contract's, so one request mixes both.
  EXPECT_EQ(body.tag, (net::XmlName{kMtom, QStringLiteral("GetFileNameFromDataBaseW")}));
  ASSERT_EQ(body.children.size(), 1u);
  EXPECT_EQ(body.children[0].tag, (net::XmlName{kDataContract, QStringLiteral("P_KEY_FILE")}));
  EXPECT_EQ(readXml<T_KEY_FILE>(&body.children[0]), key);

  // Bytes follow another path than complex types: they become base64 text directly in the
  // argument's element. The three bytes of abc give the four characters YWJj, with no padding.
  const net::SoapOperation& bytesOp = *contract.operation(QStringLiteral("MigrateFileOnNativeStorage"));
  const net::XmlNode bytes = net::readSoapBody(attachmentRequest(
      contract, bytesOp.name, {attachmentArgument(bytesOp, QStringLiteral("P_ObjectFileSOAP"), OptBytes("abc"))}));
  ASSERT_EQ(bytes.children.size(), 1u);
  EXPECT_TRUE(bytes.children[0].tag.ns.isEmpty()) << "byte arguments are unqualified";
  EXPECT_EQ(bytes.children[0].text, QStringLiteral("YWJj"));

  const net::XmlNode none = net::readSoapBody(attachmentRequest(contract, QStringLiteral("IsServiceOnline")));
  EXPECT_EQ(none.tag.name, QStringLiteral("IsServiceOnline"));
  EXPECT_TRUE(none.children.empty()) << "an operation without arguments sends its element empty";
  // A name the contract does not know has to be refused here, instead of going out as an element
  // without a matching operation.
  EXPECT_THROW(attachmentRequest(contract, QStringLiteral("NoExiste")), Exception);
}

TEST(AttachmentContractsTest, AnswersWithMissingNilOrExtraElementsParseWithoutACrash) {
  // Binds the prefix a to the data contract's namespace. It is spliced into the start tag of the
  // result element, because the envelope does not declare this prefix.
  const QString dc = QStringLiteral("xmlns:a=\"") + kDataContract + QStringLiteral("\"");
  const struct {
    const char* name;
    QString body;
    // Two kinds of emptiness are kept apart: nullopt means that there is no result at all, while
    // T_SALIDA{} is a result that is present with both members absent.
    std::optional<T_SALIDA> expected;
  } salidas[] = {
      {"complete",
       QStringLiteral("<ViewListOfAttachmentsResponse xmlns=\"Nortaveil.MTOM.Documentation\">"
                      "<ViewListOfAttachmentsResult ") +
           dc +
           QStringLiteral(">"
                          "<a:CODIGO_SALIDA>0</a:CODIGO_SALIDA><a:DESCRIPCION_SALIDA>OK</a:DESCRIPCION_SALIDA>"
                          "</ViewListOfAttachmentsResult></ViewListOfAttachmentsResponse>"),
       T_SALIDA{0, QStringLiteral("OK")}},
      {"missing result", QStringLiteral("<ViewListOfAttachmentsResponse xmlns=\"Nortaveil.MTOM.Documentation\"/>"),
       std::nullopt},
      {"nil result",
       QStringLiteral("<ViewListOfAttachmentsResponse xmlns=\"Nortaveil.MTOM.Documentation\">"
                      "<ViewListOfAttachmentsResult i:nil=\"true\"/></ViewListOfAttachmentsResponse>"),
       std::nullopt},
      {"nil and missing members, extra ones, a number that is none",
       QStringLiteral("<ViewListOfAttachmentsResponse xmlns=\"Nortaveil.MTOM.Documentation\">"
                      "<ViewListOfAttachmentsResult ") +
           dc +
           QStringLiteral(">"
                          "<a:NUEVO>x</a:NUEVO><a:CODIGO_SALIDA>diez</a:CODIGO_SALIDA>"
                          "<a:DESCRIPCION_SALIDA i:nil=\"true\"/><a:OTRO><a:MAS/></a:OTRO>"
                          "</ViewListOfAttachmentsResult><Sobra/></ViewListOfAttachmentsResponse>"),
       T_SALIDA{}},
      {"an integer too large for 32 bits",
       QStringLiteral("<R><ViewListOfAttachmentsResult><CODIGO_SALIDA>4294967296"
                      "</CODIGO_SALIDA></ViewListOfAttachmentsResult></R>"),
       T_SALIDA{}},
  };
  // The text diez is no number, so the code reads as absent. 4294967296 is 2 to the power of 32:
  // cut to 32 bits it would become 0 and pass for a real code, so it must read as absent too.
  for (const auto& c : salidas) {
    SCOPED_TRACE(c.name);
    // The reader gets the plain operation name and finds the element with Result appended. The
    // last case wraps it in an element named R, so the response element's name does not matter.
    EXPECT_EQ(readSalidaResult(answer(c.body), QStringLiteral("ViewListOfAttachments")), c.expected);
  }
  // The base64 text YWJj must come back as the three bytes of abc.
  EXPECT_EQ(
      readBytesResult(answer(QStringLiteral("<GetFileFromNativeStorageResponse xmlns=\"Nortaveil.MTOM.Documentation\">"
                                            "<GetFileFromNativeStorageResult>YWJj</GetFileFromNativeStorageResult>"
                                            "</GetFileFromNativeStorageResponse>")),
                      QStringLiteral("GetFileFromNativeStorage")),
      OptBytes("abc"));
  // A nil result is an absent value, which differs from a file of zero bytes.
  EXPECT_EQ(readBytesResult(answer(QStringLiteral("<GetFileFromNativeStorageResponse><GetFileFromNativeStorageResult "
                                                  "i:nil=\"true\"/></GetFileFromNativeStorageResponse>")),
                            QStringLiteral("GetFileFromNativeStorage")),
            std::nullopt);
  // None of these elements has a namespace, yet the value is found: results are matched by their
  // local name.
  EXPECT_EQ(readIntegerResult(
                answer(QStringLiteral("<GetInterfaceInstalledOnServerResponse>"
                                      "<GetInterfaceInstalledOnServerResult>2</GetInterfaceInstalledOnServerResult>"
                                      "</GetInterfaceInstalledOnServerResponse>")),
                QStringLiteral("GetInterfaceInstalledOnServer")),
            OptInt(2));
  // Without a result element the integer is absent and not 0, which a caller could take for a real
  // answer.
  EXPECT_EQ(readIntegerResult(answer(QStringLiteral("<GetInterfaceInstalledOnServerResponse/>")),
                              QStringLiteral("GetInterfaceInstalledOnServer")),
            std::nullopt);
  // Nested objects: a missing or nil one reads as absent, an unknown option as none.
  const QString objects = QStringLiteral(
      "<LoadFileInServer xmlns=\"Nortaveil.MTOM.Documentation\"><parameters>"
      "<InfoFile i:nil=\"true\"/><OptionsFile>SaveEverywhere</OptionsFile><ObjectFile>QQ==</ObjectFile>"
      "</parameters></LoadFileInServer>");
  // The returned node is the LoadFileInServer element itself, so parameters is looked up directly
  // below it.
  const net::XmlNode body = net::readSoapBody(answer(objects));
  const std::optional<ObjectFileSOAP> soap = readXml<ObjectFileSOAP>(body.child(QStringLiteral("parameters")));
  ASSERT_TRUE(soap.has_value());
  // InfoFile is there but nil, and InfoMessage is missing altogether; both must read as absent.
  EXPECT_FALSE(soap->InfoFile.has_value());
  EXPECT_FALSE(soap->InfoMessage.has_value());
  EXPECT_FALSE(soap->OptionsFile.has_value());
  // QQ== is the single byte A, padded to four characters. It comes after the unknown option, so
  // that option does not stop the members behind it from being read.
  EXPECT_EQ(soap->ObjectFile, OptBytes("A"));
  // Text that is no SOAP envelope throws, so a caller can tell a broken answer from a proper one
  // without a result, which gives nullopt.
  EXPECT_THROW(readSalidaResult("<no es soap/>", QStringLiteral("IsServiceOnline")), Exception);
}

}  // namespace
}  // namespace zentio::language
