/*
 * Performs a blocking SOAP call on top of Qt's asynchronous network classes. The request envelope
 * is posted, and a local event loop runs until the reply finishes, the deadline passes or the
 * answer grows too large. The two handlers that abort leave a flag behind, and the code after the
 * loop turns flags, transport errors and HTTP status into exceptions before it reads the body.
 */
#include "net/soap_http.h"

#include "net/soap_envelope.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <memory>

namespace zentio::net {

XmlNode soapCall(const QUrl& endpoint, const QString& soapAction, const XmlNode& request,
                 const SoapCallOptions& options) {
  if (!endpoint.isValid() ||
      (endpoint.scheme() != QLatin1String("http") && endpoint.scheme() != QLatin1String("https")))
    throw Exception(QStringLiteral("Dirección de servicio no válida: '%1'").arg(endpoint.toString()));

  QNetworkAccessManager manager;
  QNetworkRequest post(endpoint);
  post.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
  post.setRawHeader("SOAPAction", QByteArray("\"") + soapAction.toUtf8() + QByteArray("\""));
  post.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Declared after the manager, its parent, so the reply is destroyed first and the manager does
  // not delete it again.
  std::unique_ptr<QNetworkReply> reply(manager.post(post, writeSoapEnvelope(request)));

  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  bool timedOut = false;
  bool tooLarge = false;
  QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
    // The flag is set before abort(), which finishes the reply and so quits the loop; the flag
    // then tells this case from other failures.
    timedOut = true;
    reply->abort();
  });
  QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64) {
    // With the default limit, 16777216 bytes still pass and one more aborts.
    if (received > options.maxAnswerBytes && !tooLarge) {
      tooLarge = true;
      reply->abort();
    }
  });
  // The deadline covers the whole exchange, not just a pause between packets.
  deadline.start(options.timeoutMs);
  // A reply that had already finished would not emit the signal again, and the loop would wait for
  // the deadline.
  if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
  deadline.stop();

  if (timedOut)
    throw Exception(
        QStringLiteral("El servicio %1 no respondió en %2 ms").arg(endpoint.toString()).arg(options.timeoutMs));
  if (tooLarge)
    throw Exception(QStringLiteral("La respuesta del servicio %1 es demasiado grande").arg(endpoint.toString()));
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // Without a status no HTTP answer arrived, so the network error is the one to report.
  if (!status.isValid()) throw Exception(reply->errorString());
  const QByteArray answer = reply->readAll();
  // A service answers a Fault with status 500 and the envelope, which raises it; any other failure is the HTTP status.
  if (status.toInt() == 500 && !answer.isEmpty()) readSoapBody(answer);
  // Redirections end here as well: a 302 is raised as an HTTP error.
  if (status.toInt() != 200)
    throw Exception(QStringLiteral("El servicio %1 respondió HTTP %2 %3")
                        .arg(endpoint.toString())
                        .arg(status.toInt())
                        .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
  return readSoapBody(answer);
}

}  // namespace zentio::net
