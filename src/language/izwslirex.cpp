/*
 * Translates between the suite's variants and the XML of the translation service, and runs its
 * four operations. Each public operation goes through callArray or callService, which build the
 * request wrapper, pass it to call for the SOAP exchange and unpack the checked response.
 * valueNode and valueOf convert single values and recurse through anyTypeArrayNode and
 * anyTypeArrayValue for nested arrays. Unreadable values and unexpected responses raise Exception,
 * which is left to the caller.
 */
#include "language/izwslirex.h"

#include "util/exceptions.h"

#include <QDateTime>

namespace zentio::language {

namespace {

const QString& serviceNs() {
  static const QString ns = QString::fromLatin1(kLirexServiceNs);
  return ns;
}

net::XmlName xs(const char* type) {
  return {QString::fromLatin1(net::kXmlSchemaNs), QString::fromLatin1(type)};
}

// The amount is held in ten-thousandths, so the text is built from integers with no floating-point
// rounding: -12345 units give -1.2345 and 50 units give 0.0050, the fraction being padded to four
// digits.
QString currencyText(db::Currency value) {
  const std::int64_t units = value.units;
  // Negating in unsigned arithmetic keeps the lowest 64-bit value valid, since it has no positive
  // counterpart as a signed number.
  const std::uint64_t magnitude = units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  return QStringLiteral("%1%2.%3")
      .arg(units < 0 ? QStringLiteral("-") : QString())
      .arg(magnitude / 10000)
      .arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
}

net::XmlNode valueNode(const db::Variant& value) {
  net::XmlNode node(QString::fromLatin1(kSerializationArraysNs), QStringLiteral("anyType"));
  switch (value.kind()) {
    case db::Variant::Kind::Empty:
    case db::Variant::Kind::Null: node.nil = true; break;
    case db::Variant::Kind::Bool:
      node.type = xs("boolean");
      node.text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
      break;
    case db::Variant::Kind::Int16:
      node.type = xs("short");
      node.text = QString::number(value.toInt16());
      break;
    case db::Variant::Kind::Int32:
      node.type = xs("int");
      node.text = QString::number(value.toInt());
      break;
    case db::Variant::Kind::Int64:
      node.type = xs("long");
      node.text = QString::number(value.toInt64());
      break;
    case db::Variant::Kind::Double:
      node.type = xs("double");
      // Seventeen significant digits are enough for a double to be read back as exactly the same
      // value.
      node.text = QString::number(value.toDouble(), 'g', 17);
      break;
    case db::Variant::Kind::Currency:
      node.type = xs("decimal");
      node.text = currencyText(value.toCurrency());
      break;
    case db::Variant::Kind::DateTime:
      node.type = xs("dateTime");
      node.text = value.toDateTime().toString(Qt::ISODateWithMs);
      break;
    case db::Variant::Kind::Bytes:
      node.type = xs("base64Binary");
      node.text = QString::fromLatin1(value.toBytes().toBase64());
      break;
    case db::Variant::Kind::Text:
      node.type = xs("string");
      node.text = value.toString();
      break;
    case db::Variant::Kind::Array: {
      // The whole node is replaced by the nested array under the same tag, so the type has to be
      // set afterwards or it would be lost.
      node = anyTypeArrayNode(node.tag.ns, node.tag.name, value);
      node.type = {QString::fromLatin1(kSerializationArraysNs), QStringLiteral("ArrayOfanyType")};
      break;
    }
  }
  return node;
}

[[noreturn]] void badValue(const net::XmlNode& node) {
  throw Exception(QStringLiteral("Valor '%1' no válido para el tipo %2 en la respuesta del servicio")
                      .arg(node.text, node.type.name));
}

// Parses in base 10 with the QString method passed in. Text that is no number, is empty or does
// not fit T is refused: 40000 as a short raises badValue instead of wrapping.
template <typename T>
T number(const net::XmlNode& node, T (QString::*parse)(bool*, int) const) {
  bool ok = false;
  const T value = (node.text.trimmed().*parse)(&ok, 10);
  if (!ok) badValue(node);
  return value;
}

db::Variant valueOf(const net::XmlNode& node) {
  if (node.nil) return db::Variant::null();
  const QString& type = node.type.name;
  // Arrays are recognised by local name before the namespace test below, because their type is not
  // in the XML Schema namespace and would otherwise be read as plain text.
  if (type == QLatin1String("ArrayOfanyType")) return anyTypeArrayValue(node);
  if (node.type.ns != QLatin1String(net::kXmlSchemaNs)) return db::Variant(node.text);
  if (type == QLatin1String("boolean")) {
    const QString t = node.text.trimmed();
    // XML Schema allows both the words and the digits 1 and 0; another spelling, such as True, is
    // an error and does not count as false.
    if (t != QLatin1String("true") && t != QLatin1String("false") && t != QLatin1String("1") && t != QLatin1String("0"))
      badValue(node);
    return db::Variant(t == QLatin1String("true") || t == QLatin1String("1"));
  }
  if (type == QLatin1String("short")) return db::Variant(number<short>(node, &QString::toShort));
  if (type == QLatin1String("int")) return db::Variant(number<int>(node, &QString::toInt));
  if (type == QLatin1String("long"))
    return db::Variant(static_cast<std::int64_t>(number<qlonglong>(node, &QString::toLongLong)));
  // A float is accepted on reading although valueNode does not send one; it becomes a double,
  // while a decimal becomes a Currency.
  if (type == QLatin1String("double") || type == QLatin1String("decimal") || type == QLatin1String("float")) {
    bool ok = false;
    const double value = node.text.trimmed().toDouble(&ok);
    if (!ok) badValue(node);
    return type == QLatin1String("decimal") ? db::Variant(db::Currency::fromDouble(value)) : db::Variant(value);
  }
  if (type == QLatin1String("dateTime")) {
    const QDateTime value = QDateTime::fromString(node.text.trimmed(), Qt::ISODateWithMs);
    if (!value.isValid()) badValue(node);
    return db::Variant(value);
  }
  if (type == QLatin1String("base64Binary")) return db::Variant(QByteArray::fromBase64(node.text.trimmed().toLatin1()));
  return db::Variant(node.text);
}

// Absent and nil both mean no value, but an element that is present with empty or non-numeric text
// throws.
std::optional<std::int32_t> optionalInt(const net::XmlNode* node) {
  if (!node || node->nil) return std::nullopt;
  bool ok = false;
  const int value = node->text.trimmed().toInt(&ok);
  if (!ok) badValue(*node);
  return value;
}

QString optionalText(const net::XmlNode* node) {
  return !node || node->nil ? QString() : node->text;
}

// The reference points into the response, which must therefore outlive it; callService keeps the
// response in a local for that reason.
const net::XmlNode& member(const net::XmlNode& response, const QString& name) {
  const net::XmlNode* node = response.child(name);
  if (!node) throw Exception(QStringLiteral("La respuesta del servicio no trae %1").arg(name));
  return *node;
}

}  // namespace

QString lirexSoapAction(const QString& operation) {
  return serviceNs() + QStringLiteral("IZWsLirex/") + operation;
}

net::XmlNode anyTypeArrayNode(const QString& ns, const QString& name, const db::Variant& array) {
  net::XmlNode node(ns, name);
  if (!array.isArray()) {
    node.nil = true;
    return node;
  }
  // Counts from zero and adds the lower bound, so an array with bounds 1 to 3 is read at 1, 2 and
  // 3. The bounds are not sent: an array read back starts at 0.
  for (int k = 0; k < array.count(); ++k) node.add(valueNode(array.at(array.lowBound() + k)));
  return node;
}

db::Variant anyTypeArrayValue(const net::XmlNode& node) {
  if (node.nil) return db::Variant();
  // The upper bound is inclusive: three children give 0 to 2, and none gives 0 to -1, an empty
  // array that remains distinct from the empty variant returned for nil.
  db::Variant array = db::Variant::array(0, static_cast<int>(node.children.size()) - 1);
  for (std::size_t i = 0; i < node.children.size(); ++i) array.setAt(static_cast<int>(i), valueOf(node.children[i]));
  return array;
}

IZWsLirex::IZWsLirex(QUrl endpoint, net::SoapCallOptions options) : endpoint_(std::move(endpoint)), options_(options) {}

TArrayResponse IZWsLirex::Translate(const db::Variant& pDataIN) {
  return callArray(QStringLiteral("Translate"), pDataIN);
}

TArrayResponse IZWsLirex::Diccionario(const db::Variant& pDataIN) {
  return callArray(QStringLiteral("Diccionario"), pDataIN);
}

TServiceResponse IZWsLirex::GetEspecificactionByLenguage(const QString& LangId, const QString& ProgramId) {
  return callService(QStringLiteral("GetEspecificactionByLenguage"),
                     {{QStringLiteral("LangId"), LangId}, {QStringLiteral("ProgramId"), ProgramId}});
}

TServiceResponse IZWsLirex::TranslateByAPI(const QString& Text, const QString& Source, const QString& Target) {
  return callService(
      QStringLiteral("TranslateByAPI"),
      {{QStringLiteral("Text"), Text}, {QStringLiteral("Source"), Source}, {QStringLiteral("Target"), Target}});
}

TArrayResponse IZWsLirex::callArray(const QString& operation, const db::Variant& pDataIN) {
  net::XmlNode request(serviceNs(), operation);
  request.add(anyTypeArrayNode(serviceNs(), QStringLiteral("pDataIN"), pDataIN));
  const net::XmlNode response = call(operation, request);
  TArrayResponse result;
  // The result element is named after the operation, as in TranslateResult. Here absent members
  // are tolerated and leave their field empty, whereas callService insists on its result element.
  result.Result = optionalInt(response.child(operation + QStringLiteral("Result")));
  if (const net::XmlNode* out = response.child(QStringLiteral("pDataOUT"))) result.pDataOUT = anyTypeArrayValue(*out);
  result.pStError = optionalText(response.child(QStringLiteral("pStError")));
  return result;
}

TServiceResponse IZWsLirex::callService(const QString& operation,
                                        const std::vector<std::pair<QString, QString>>& members) {
  net::XmlNode request(serviceNs(), operation);
  for (const auto& [name, value] : members) {
    net::XmlNode& m = request.add(net::XmlNode(serviceNs(), name, value));
    // Set on the node already stored in the request, through the reference add returns. A null
    // string goes out as nil, an empty one as an empty element.
    m.nil = value.isNull();
  }
  const net::XmlNode response = call(operation, request);
  const net::XmlNode& answer = member(response, operation + QStringLiteral("Result"));
  TServiceResponse result;
  // A nil answer is no error: the caller gets a null text and no exit code.
  if (answer.nil) return result;
  result.Especification = optionalText(answer.child(QStringLiteral("Especification")));
  result.ExitCode = optionalInt(answer.child(QStringLiteral("ExitCode")));
  return result;
}

net::XmlNode IZWsLirex::call(const QString& operation, const net::XmlNode& request) {
  net::XmlNode response = net::soapCall(endpoint_, lirexSoapAction(operation), request, options_);
  // Only the local name is compared: Translate must be answered by TranslateResponse, in whatever
  // namespace.
  if (response.tag.name != operation + QStringLiteral("Response"))
    throw Exception(QStringLiteral("Respuesta inesperada del servicio: %1").arg(response.tag.name));
  return response;
}

}  // namespace zentio::language
