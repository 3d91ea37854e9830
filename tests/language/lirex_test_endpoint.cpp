/*
 * Accepts loopback connections through Qt signals, gathers a request until its declared body
 * length has arrived, parses it and stores it before choosing a reply. serve drives that path:
 * readBody fills in the SOAP parts, answer builds the reply envelope, and http puts the status
 * line and headers around it. The definitions, the behaviour and the stored requests belong to the
 * endpoint rather than to a connection, so a test sets the first two before its call and reads the
 * requests after it. The work happens in signal handlers, so nothing is served unless the event
 * loop of the endpoint's thread runs.
 */
#include "lirex_test_endpoint.h"

#include <QTcpSocket>
#include <QXmlStreamReader>

namespace zentio::language::testing {

namespace {

const QString kEnvelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString kXsiNs = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kServiceNs = QStringLiteral("http://tempuri.org/");

// The entities this writes for <, >, & and the double quote are ones XML predefines too, so the
// HTML escaper serves for element text here.
QString escaped(const QString& text) {
  return text.toHtmlEscaped();
}

// The body goes in as markup, so callers escape their own values first. Both arguments are
// replaced in one pass, which leaves a "%1" inside the body untouched.
QByteArray envelope(const QString& body) {
  return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"%1\"><s:Body>%2</s:Body>"
                         "</s:Envelope>")
              .arg(kEnvelopeNs, body))
      .toUtf8();
}

// Content-Length counts bytes, so the body must already be encoded: "é" in UTF-8 adds two, not
// one.
QByteArray http(int status, const QByteArray& reason, const QByteArray& body) {
  return "HTTP/1.1 " + QByteArray::number(status) + " " + reason +
         "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

// The operation inside the body and its members.
void readBody(const QByteArray& xml, LirexTestEndpoint::Request& request) {
  QXmlStreamReader reader(xml);
  // Depth counts open elements: Envelope is 1, Body 2, the operation 3, its members 4 and the
  // entries of pDataIN 5.
  int depth = 0;
  QString member;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      ++depth;
      if (depth == 3) {
        request.operation = reader.name().toString();
        request.operationNs = reader.namespaceUri().toString();
      } else if (depth == 4) {
        member = reader.name().toString();
        request.memberNs[member] = reader.namespaceUri().toString();
        request.nil[member] = reader.attributes().value(kXsiNs, QStringLiteral("nil")) == QLatin1String("true");
        // Creates an empty text for a member without characters, so that a lookup with at() finds
        // it.
        request.members[member];
      } else if (depth == 5 && member == QLatin1String("pDataIN")) {
        request.itemsNs = reader.namespaceUri().toString();
        LirexTestEndpoint::ArrayItem item;
        item.nil = reader.attributes().value(kXsiNs, QStringLiteral("nil")) == QLatin1String("true");
        const QString type = reader.attributes().value(kXsiNs, QStringLiteral("type")).toString();
        // "q:int" has its colon at 1 and gives "int". Without a colon indexOf answers -1, so
        // mid(0) keeps the whole text.
        item.type = type.mid(type.indexOf(QLatin1Char(':')) + 1);
        item.text = reader.readElementText();
        // readElementText has consumed the item's end tag, so the end-element branch won't see it
        // and the level is taken back here.
        --depth;
        request.pDataIN.push_back(item);
      }
    } else if (reader.isEndElement()) {
      --depth;
    } else if (reader.isCharacters() && depth == 4) {
      // The reader may deliver one text in several pieces, so they are appended rather than
      // assigned.
      request.members[member] += reader.text();
    }
  }
}

}  // namespace

LirexTestEndpoint::LirexTestEndpoint(quint16 port) {
  // One signal can stand for several waiting connections, hence the loop until none is pending.
  QObject::connect(&server_, &QTcpServer::newConnection, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) serve(socket);
  });
  // A failed listen raises nothing; listening() then answers false.
  server_.listen(QHostAddress::LocalHost, port);
}

QString LirexTestEndpoint::url() const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QLatin1String(kServicePath));
}

void LirexTestEndpoint::define(const QString& langId, const QString& programId, Definition definition) {
  definitions_[{langId, programId}] = std::move(definition);
}

void LirexTestEndpoint::serve(QTcpSocket* socket) {
  socket->setParent(&server_);
  // A request may arrive in several reads. The buffer belongs to one connection and the handler
  // parses it from the start each time, until it is complete.
  auto buffer = std::make_shared<QByteArray>();
  QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
    buffer->append(socket->readAll());
    const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
    if (headerEnd < 0) return;
    const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = QString::fromLatin1(requestLine.value(0));
    request.path = QString::fromLatin1(requestLine.value(1));
    qsizetype length = 0;
    for (const QByteArray& line : lines.mid(1)) {
      const qsizetype colon = line.indexOf(':');
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "content-length") length = value.toLongLong();
      if (name == "soapaction") request.soapAction = value;
      if (name == "content-type") request.contentType = value;
    }
    // With the blank line found at 200 and a length of 500, the request is complete at 704 bytes.
    // Without a Content-Length the headers alone complete it.
    if (buffer->size() < headerEnd + 4 + length) return;
    readBody(buffer->mid(headerEnd + 4, length), request);
    // Stored ahead of the switch, so a dropped or unanswered request can be inspected too.
    requests_.push_back(request);
    switch (behaviour_) {
      // The connection stays open without a byte written, which leaves the client's timeout to end
      // the call.
      case Behaviour::Silent: return;
      case Behaviour::Drop: socket->abort(); return;
      case Behaviour::HttpError: socket->write(http(503, "Service Unavailable", "fuera de servicio")); break;
      case Behaviour::Fault:
        socket->write(http(500, "Internal Server Error",
                           envelope(QStringLiteral("<s:Fault><faultcode>s:Server</faultcode><faultstring>"
                                                   "Lenguaje no soportado</faultstring></s:Fault>"))));
        break;
      case Behaviour::Answer:
        if (request.path != QLatin1String(kServicePath))
          socket->write(http(404, "Not Found", {}));
        else
          socket->write(http(200, "OK", answer(request)));
        break;
    }
    // Closes after the pending bytes are written, unlike the abort used for Drop.
    socket->disconnectFromHost();
  });
}

QByteArray LirexTestEndpoint::answer(const Request& request) const {
  const QString& op = request.operation;
  if (op == QLatin1String("GetEspecificactionByLenguage")) {
    const auto found = definitions_.find(
        {request.members.at(QStringLiteral("LangId")), request.members.at(QStringLiteral("ProgramId"))});
    // An unknown language or program: the service's "not found" code without a document.
    const Definition definition = found == definitions_.end() ? Definition{QString(), 3} : found->second;
    // A null QString becomes a nil element, while an empty one that isn't null becomes an element
    // without text.
    const QString document =
        definition.especification.isNull()
            ? QStringLiteral("<a:Especification i:nil=\"true\"/>")
            : QStringLiteral("<a:Especification>%1</a:Especification>").arg(escaped(definition.especification));
    return envelope(
        QStringLiteral("<GetEspecificactionByLenguageResponse xmlns=\"%1\"><GetEspecificactionByLenguageResult "
                       "xmlns:a=\"http://schemas.datacontract.org/2004/07/Quenira.Lirex.Common\" "
                       "xmlns:i=\"%2\">%3<a:ExitCode>%4</a:ExitCode></GetEspecificactionByLenguageResult>"
                       "</GetEspecificactionByLenguageResponse>")
            .arg(kServiceNs, kXsiNs, document, QString::number(definition.exitCode)));
  }
  // Translate and Diccionario: the items back, the count as the result.
  QString items;
  // The prefix x is declared on pDataOUT below, so an item read as "int" goes back as "x:int"
  // whatever prefix the client used.
  for (const ArrayItem& item : request.pDataIN)
    items += item.nil ? QStringLiteral("<b:anyType i:nil=\"true\"/>")
                      : QStringLiteral("<b:anyType i:type=\"x:%1\">%2</b:anyType>").arg(item.type, escaped(item.text));
  return envelope(QStringLiteral("<%1Response xmlns=\"%2\" xmlns:i=\"%3\"><%1Result>%4</%1Result><pDataOUT "
                                 "xmlns:b=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\" "
                                 "xmlns:x=\"http://www.w3.org/2001/XMLSchema\">%5</pDataOUT><pStError>%6 atendido"
                                 "</pStError></%1Response>")
                      .arg(op, kServiceNs, kXsiNs, QString::number(request.pDataIN.size()), items, op));
}

}  // namespace zentio::language::testing
