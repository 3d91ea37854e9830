/*
 * Turns an XmlNode tree into a SOAP envelope and an envelope back into a tree. Writing takes two
 * passes: the first gives each namespace a prefix, the second writes the elements with the
 * prefixes already declared on the Envelope. Reading walks the stream once, recursing per element,
 * with a stack of namespace declarations beside it to resolve xsi:type values. The reading helpers
 * share one QXmlStreamReader and depend on where each leaves it: readNode starts on a start
 * element and stops on its matching end.
 */
#include "net/soap_envelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <map>

namespace zentio::net {

namespace {

using Prefixes = std::map<QString, QString>;  // namespace -> prefix

// New prefixes are numbered by the size of the map before the insertion. The map starts with three
// entries, so the first new namespace becomes n3 and the next n4, and no number repeats.
void collectNamespaces(const XmlNode& node, Prefixes& prefixes) {
  for (const QString& ns : {node.tag.ns, node.type.ns})
    if (!ns.isEmpty() && !prefixes.contains(ns)) prefixes[ns] = QStringLiteral("n%1").arg(prefixes.size());
  for (const XmlNode& child : node.children) collectNamespaces(child, prefixes);
}

void writeNode(QXmlStreamWriter& writer, const XmlNode& node, const Prefixes& prefixes) {
  writer.writeStartElement(node.tag.ns, node.tag.name);
  if (!node.type.name.isEmpty()) {
    // The type is written as attribute text, which the writer does not qualify, so the prefix is
    // put in by hand. at() throws for a namespace that collectNamespaces has not seen, hence that
    // pass must cover the same tree first.
    const QString prefix = node.type.ns.isEmpty() ? QString() : prefixes.at(node.type.ns) + QLatin1Char(':');
    writer.writeAttribute(QString::fromLatin1(kXmlSchemaInstanceNs), QStringLiteral("type"), prefix + node.type.name);
  }
  // Text is written only for an element that is neither nil nor a parent; otherwise node.text is
  // ignored.
  if (node.nil) {
    writer.writeAttribute(QString::fromLatin1(kXmlSchemaInstanceNs), QStringLiteral("nil"), QStringLiteral("true"));
  } else if (node.children.empty()) {
    writer.writeCharacters(node.text);
  }
  for (const XmlNode& child : node.children) writeNode(writer, child, prefixes);
  writer.writeEndElement();
}

// Namespace declarations in scope, innermost last: xsi:type values are qualified names that the reader does not
// resolve by itself.
class Scopes {
 public:
  void push(const QXmlStreamNamespaceDeclarations& declarations) { stack_.push_back(declarations); }
  void pop() { stack_.pop_back(); }
  // With xs declared, "xs:int" gives the namespace of xs and the local name int. A name without a
  // colon looks for the default namespace, whose prefix is empty. The search runs from the
  // innermost scope outwards, so a redeclared prefix hides the outer one, and an undeclared prefix
  // leaves the namespace empty.
  XmlName resolve(const QString& qualified) const {
    const qsizetype colon = qualified.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? QString() : qualified.left(colon);
    const QString local = colon < 0 ? qualified : qualified.mid(colon + 1);
    for (auto scope = stack_.rbegin(); scope != stack_.rend(); ++scope)
      for (const QXmlStreamNamespaceDeclaration& d : *scope)
        if (d.prefix() == prefix) return {d.namespaceUri().toString(), local};
    return {QString(), local};
  }

 private:
  std::vector<QXmlStreamNamespaceDeclarations> stack_;
};

[[noreturn]] void malformed(const QString& why) {
  throw Exception(QStringLiteral("Respuesta SOAP no válida: ") + why);
}

// Elements inside the envelope's body, counting the body's own element. The services' answers nest a few levels;
// reading recurses once per level, so a deeper answer is refused before the stack runs out.
constexpr int kMaxDepth = 64;

// Reads the element the reader stands on, up to and including its end.
XmlNode readNode(QXmlStreamReader& reader, Scopes& scopes, int depth = 1) {
  if (depth > kMaxDepth) malformed(QStringLiteral("los elementos anidan más de %1 niveles").arg(kMaxDepth));
  XmlNode node(reader.namespaceUri().toString(), reader.name().toString());
  // Pushed before the type is resolved, because an element may declare the very prefix its own
  // xsi:type uses.
  scopes.push(reader.namespaceDeclarations());
  const QXmlStreamAttributes attributes = reader.attributes();
  const QString xsi = QString::fromLatin1(kXmlSchemaInstanceNs);
  if (attributes.hasAttribute(xsi, QStringLiteral("type")))
    node.type = scopes.resolve(attributes.value(xsi, QStringLiteral("type")).toString().trimmed());
  const QString nil = attributes.value(xsi, QStringLiteral("nil")).toString().trimmed();
  node.nil = nil == QLatin1String("true") || nil == QLatin1String("1");
  // Each child consumes its own end element in the recursive call, so the end that stops this loop
  // is the one of the current element. Text can arrive in several pieces, for example around a
  // comment, and is therefore appended.
  while (reader.readNext() != QXmlStreamReader::EndElement) {
    if (reader.atEnd() || reader.hasError()) malformed(reader.errorString());
    if (reader.isStartElement())
      node.children.push_back(readNode(reader, scopes, depth + 1));
    else if (reader.isCharacters())
      node.text += reader.text();
    else if (reader.tokenType() == QXmlStreamReader::DTD)
      malformed(QStringLiteral("declaración de tipo de documento"));
  }
  if (!node.children.empty()) node.text.clear();  // the white space between child elements
  scopes.pop();
  return node;
}

// Moves to the next start element at the current level. False means that the enclosing element
// ended first or the document ran out; a parse error raises instead.
bool nextElement(QXmlStreamReader& reader) {
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.tokenType() == QXmlStreamReader::DTD) malformed(QStringLiteral("declaración de tipo de documento"));
    if (reader.isStartElement()) return true;
    if (reader.isEndElement()) return false;
  }
  if (reader.hasError()) malformed(reader.errorString());
  return false;
}

}  // namespace

// The base class is initialised before faultCode_, so the code is still intact when it serves as
// the message of a fault without text.
SoapFault::SoapFault(QString faultCode, const QString& faultString)
    : Exception(faultString.isEmpty() ? QStringLiteral("SOAP Fault ") + faultCode : faultString),
      faultCode_(std::move(faultCode)) {}

QByteArray writeSoapEnvelope(const XmlNode& bodyElement) {
  const QString soap = QString::fromLatin1(kSoap11EnvelopeNs);
  Prefixes prefixes{{soap, QStringLiteral("s")},
                    {QString::fromLatin1(kXmlSchemaInstanceNs), QStringLiteral("i")},
                    {QString::fromLatin1(kXmlSchemaNs), QStringLiteral("xs")}};
  collectNamespaces(bodyElement, prefixes);
  QByteArray out;
  QXmlStreamWriter writer(&out);
  writer.writeStartDocument();
  // Namespaces written before any element are declared on the next one started, the Envelope, so
  // the prefixes hold for the whole document, including those inside xsi:type values.
  for (const auto& [ns, prefix] : prefixes) writer.writeNamespace(ns, prefix);
  writer.writeStartElement(soap, QStringLiteral("Envelope"));
  writer.writeStartElement(soap, QStringLiteral("Body"));
  writeNode(writer, bodyElement, prefixes);
  writer.writeEndElement();
  writer.writeEndElement();
  writer.writeEndDocument();
  return out;
}

XmlNode readSoapBody(const QByteArray& envelope) {
  const QString soap = QString::fromLatin1(kSoap11EnvelopeNs);
  QXmlStreamReader reader(envelope);
  Scopes scopes;
  if (!nextElement(reader) || reader.namespaceUri() != soap || reader.name() != QLatin1String("Envelope"))
    malformed(reader.hasError() ? reader.errorString() : QStringLiteral("falta el sobre SOAP 1.1"));
  // The declarations of Envelope and Body go on the stack too, since a type deeper down may use a
  // prefix declared there.
  scopes.push(reader.namespaceDeclarations());
  // The optional Header comes before the Body and carries nothing these services use.
  while (nextElement(reader)) {
    if (reader.namespaceUri() == soap && reader.name() == QLatin1String("Body")) {
      scopes.push(reader.namespaceDeclarations());
      if (!nextElement(reader)) malformed(QStringLiteral("el cuerpo está vacío"));
      XmlNode body = readNode(reader, scopes);
      if (body.tag.ns == soap && body.tag.name == QLatin1String("Fault")) {
        const XmlNode* code = body.child(QStringLiteral("faultcode"));
        const XmlNode* text = body.child(QStringLiteral("faultstring"));
        throw SoapFault(code ? code->text.trimmed() : QString(), text ? text->text.trimmed() : QString());
      }
      return body;
    }
    // Reads a sibling that is not the Body and drops the result. This leaves the reader on that
    // element's end, so the next search continues beside it and not among its children.
    readNode(reader, scopes);
  }
  malformed(reader.hasError() ? reader.errorString() : QStringLiteral("falta el cuerpo"));
}

}  // namespace zentio::net
