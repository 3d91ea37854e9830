#pragma once

// A translation service of our own on loopback for the client's tests: a small HTTP/1.1 server that answers
// SOAP 1.1 calls of IZWsLirex. GetEspecificactionByLenguage is served from a definitions table by language and
// program; Translate and Diccionario send their inputs back. It can also fail in the ways a real service does:
// a Fault, an HTTP error, a connection closed without an answer, or no answer at all. Every request is kept.
//
// The requests are read here with QXmlStreamReader directly and the answers written as text, so the client's
// own envelope code is checked against an independent reader and writer.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <map>
#include <utility>
#include <vector>

namespace zentio::language::testing {

inline constexpr char kServicePath[] = "/SZWsLirex.svc/soap";

class LirexTestEndpoint {
 public:
  enum class Behaviour { Answer, Fault, HttpError, Drop, Silent };

  struct Definition {
    QString especification;
    int exitCode = 0;
  };

  struct ArrayItem {
    QString type;  // the local part of xsi:type; empty for nil
    QString text;
    bool nil = false;
  };

  struct Request {
    QString method;
    QString path;
    QByteArray soapAction;
    QByteArray contentType;
    QString operation;
    QString operationNs;
    // The wrapper's members: text, namespace and nil flag.
    std::map<QString, QString> members;
    std::map<QString, QString> memberNs;
    std::map<QString, bool> nil;
    std::vector<ArrayItem> pDataIN;
    QString itemsNs;
  };

  // Listens on 127.0.0.1 (port 0: any free one).
  explicit LirexTestEndpoint(quint16 port = 0);

  bool listening() const { return server_.isListening(); }
  quint16 port() const { return server_.serverPort(); }
  QString url() const;

  void define(const QString& langId, const QString& programId, Definition definition);
  void setBehaviour(Behaviour behaviour) { behaviour_ = behaviour; }
  const std::vector<Request>& requests() const { return requests_; }

 private:
  void serve(QTcpSocket* socket);
  QByteArray answer(const Request& request) const;

  QTcpServer server_;
  Behaviour behaviour_ = Behaviour::Answer;
  std::map<std::pair<QString, QString>, Definition> definitions_;
  std::vector<Request> requests_;
};

}  // namespace zentio::language::testing
