#pragma once

// IZWsLirex: the contract of the suite's translation service SZWsLirex (SOAP 1.1, document/literal, wrapped
// parameters, UTF-8), and a proxy bound to one endpoint. Wrappers and their members are in the service namespace;
// the members of TServiceResponse in the data-contract namespace; array items are "anyType" elements in the
// serializer's arrays namespace, each with its xsi:type.

#include "db/variant.h"
#include "net/soap_http.h"
#include "net/xml_node.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace zentio::language {

inline constexpr char kLirexServiceNs[] = "http://tempuri.org/";
inline constexpr char kLirexDataContractNs[] = "http://schemas.datacontract.org/2004/07/Quenira.Lirex.Common";
inline constexpr char kSerializationArraysNs[] = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";

// The SOAP action of an operation: the service namespace, "IZWsLirex/" and the operation's name.
QString lirexSoapAction(const QString& operation);

struct TServiceResponse {
  QString Especification;  // null: nil or absent
  std::optional<std::int32_t> ExitCode;
};

// The answer of Translate and Diccionario.
struct TArrayResponse {
  std::optional<std::int32_t> Result;
  db::Variant pDataOUT;  // an array, or empty when nil or absent
  QString pStError;
};

class IZWsLirex {
 public:
  explicit IZWsLirex(QUrl endpoint, net::SoapCallOptions options = {});

  // pDataIN: an array, or empty for nil.
  TArrayResponse Translate(const db::Variant& pDataIN);
  TArrayResponse Diccionario(const db::Variant& pDataIN);
  // A null text is sent as nil.
  TServiceResponse GetEspecificactionByLenguage(const QString& LangId, const QString& ProgramId);
  TServiceResponse TranslateByAPI(const QString& Text, const QString& Source, const QString& Target);

 private:
  TArrayResponse callArray(const QString& operation, const db::Variant& pDataIN);
  TServiceResponse callService(const QString& operation, const std::vector<std::pair<QString, QString>>& members);
  net::XmlNode call(const QString& operation, const net::XmlNode& request);

  QUrl endpoint_;
  net::SoapCallOptions options_;
};

// Values of the any-type arrays, both ways. Unassigned and null values travel as nil; an element of an unknown
// type is read as its text.
net::XmlNode anyTypeArrayNode(const QString& ns, const QString& name, const db::Variant& array);
db::Variant anyTypeArrayValue(const net::XmlNode& node);

}  // namespace zentio::language
