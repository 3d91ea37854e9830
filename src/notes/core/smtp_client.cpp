/*
 * Turns a mail message into one blocking libcurl transfer. send() first refuses what can be judged
 * locally (password policy, recipients, attachments), then sets up the connection, envelope,
 * headers and MIME parts, and performs the transfer. A failed transfer is sorted by its curl code
 * into a connection error or a sending error. The curl objects are held by owning pointers, so
 * they are released on a throw as well.
 */
#include "notes/core/smtp_client.h"

#include "notes/core/mail_errors.h"

#include <QDateTime>
#include <QFileInfo>

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace zentio::notes {

namespace {

// Global initialisation must come before the first easy handle and run once per process, even if
// two threads send their first mail together.
void initCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Failures before the server has taken part in the mail dialogue: it was not found, not reachable, or the
// secure channel to it could not be set up (including a certificate that does not verify).
bool isConnectionFailure(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_USE_SSL_FAILED:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_RECV_ERROR: return true;
    // Everything else, such as a refused login or recipient, becomes an EMailSendError.
    default: return false;
  }
}

QByteArray angle(const QString& address) {
  return '<' + address.trimmed().toUtf8() + '>';
}

void check(CURLcode code) {
  if (code != CURLE_OK) throw EMailSendError(QString::fromUtf8(curl_easy_strerror(code)));
}

}  // namespace

QString SmtpClient::withCrLf(const QString& text) {
  QString out;
  // One sixteenth extra leaves room for the added characters; it is only a guess at the size, and
  // the string grows if needed.
  out.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'\r') {
      out += QStringLiteral("\r\n");
      // Skips the LF of a CR LF pair, which would otherwise give a second line end: "a\r\nb\rc"
      // becomes "a\r\nb\r\nc".
      if (i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    } else if (c == u'\n') {
      out += QStringLiteral("\r\n");
    } else {
      out += c;
    }
  }
  return out;
}

QByteArray SmtpClient::headerText(const QString& text) {
  bool ascii = true;
  for (const QChar c : text) {
    // Control characters count as not plain too, so a CR or LF in a subject is encoded and cannot
    // end the header line early.
    if (c.unicode() < 0x20 || c.unicode() > 0x7e) ascii = false;
  }
  if (ascii) return text.toLatin1();
  // Encoded words stay short; a word never splits a character (nor a surrogate pair).
  QByteArray out;
  qsizetype start = 0;
  while (start < text.size()) {
    // Fifteen units of three UTF-8 bytes each are 45 bytes, 60 in Base64; with the 12 characters
    // of framing the word has 72, within the 75 that RFC 2047 allows.
    qsizetype length = std::min<qsizetype>(15, text.size() - start);
    // If the fifteenth unit is the first half of a surrogate pair, the word takes a sixteenth to
    // keep the pair whole.
    if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate()) ++length;
    // Readers drop the blank between two encoded words, so the split does not show in the decoded
    // text.
    if (!out.isEmpty()) out += ' ';
    out += "=?UTF-8?B?" + text.mid(start, length).toUtf8().toBase64() + "?=";
    start += length;
  }
  return out;
}

void SmtpClient::send(const MailAccount& account, const MailMessage& message) const {
  const bool authenticate = !settings_.useExchange;
  // Checked before any connection is opened; with useExchange there is no password to protect and
  // the test does not apply.
  if (authenticate && !settings_.encrypted() && !settings_.allowPlainPassword) {
    throw EMailConnectError(settings_.host,
                            QStringLiteral("La conexión con el servidor de correo no está cifrada: la clave del "
                                           "buzón solo se envía con USEASSL o USETLS"));
  }
  if (message.recipients.isEmpty()) throw EMailSendError(QStringLiteral("No hay destinatarios para el mensaje"));
  // An unreadable file stops the whole mail before the server is contacted, with its path in the
  // message.
  for (const QString& path : message.attachments) {
    const QFileInfo file(path);
    if (!file.isFile() || !file.isReadable()) {
      throw EMailSendError(QStringLiteral("No se puede leer el archivo adjunto %1").arg(path));
    }
  }

  initCurl();
  std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
  if (!curl) throw EMailSendError(QStringLiteral("No se pudo preparar el cliente de correo"));
  CURL* c = curl.get();
  // Starts empty so that the end of the method can tell whether libcurl wrote a detailed text.
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  // Keeps libcurl from using signals for its timeouts, as they would affect the whole process.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // Seconds for the entire transfer, attachments included; the 30 above cover connecting only.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);

  QString url = (settings_.useSsl ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + settings_.host;
  if (settings_.port > 0) url += QStringLiteral(":%1").arg(settings_.port);
  const QByteArray urlBytes = url.toUtf8();
  curl_easy_setopt(c, CURLOPT_URL, urlBytes.constData());
  // Verification is never switched off; the highest version both sides support is negotiated from TLS 1.2 up.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  const QByteArray caFile = settings_.caFile.toLocal8Bit();
  if (!caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData());
  // CURLUSESSL_ALL makes the transfer fail if the server offers no STARTTLS, instead of going on
  // unencrypted. With useSsl the connection is already TLS from the start.
  if (settings_.useTls && !settings_.useSsl) curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));

  const QByteArray user = account.address.toUtf8();
  const QByteArray password = account.password.toUtf8();
  if (authenticate) {
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
  }

  const QByteArray from = angle(message.fromAddress);
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
  // libcurl does not copy this list or the header list, so both must live until the transfer is
  // over.
  std::unique_ptr<curl_slist, ListDeleter> recipients;
  QList<QByteArray> toList;
  for (const QString& r : message.recipients) {
    toList << angle(r);
    // Appending to a non-empty list returns the same head; without release() first, reset() would
    // free the list it is about to hold.
    recipients.reset(curl_slist_append(recipients.release(), toList.back().constData()));
  }
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

  std::unique_ptr<curl_slist, ListDeleter> headers;
  const auto addHeader = [&headers](const QByteArray& line) {
    headers.reset(curl_slist_append(headers.release(), line.constData()));
  };
  addHeader("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
  addHeader("From: " + (message.fromName.isEmpty() ? QByteArray() : headerText(message.fromName) + ' ') + from);
  addHeader("To: " + toList.join(", "));
  addHeader("Subject: " + headerText(message.subject));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(c));
  curl_mimepart* text = curl_mime_addpart(mime.get());
  const QByteArray body = withCrLf(message.body).toUtf8();
  // The length is in UTF-8 bytes, not characters, hence the size of the converted array.
  curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
  curl_mime_type(text, "text/plain; charset=utf-8");
  curl_mime_encoder(text, "quoted-printable");
  for (const QString& path : message.attachments) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    const QByteArray local = path.toLocal8Bit();
    check(curl_mime_filedata(part, local.constData()));
    // Must follow curl_mime_filedata, which sets a file name of its own from the local path; this
    // replaces it with the UTF-8 one.
    curl_mime_filename(part, QFileInfo(path).fileName().toUtf8().constData());
    curl_mime_type(part, "application/octet-stream");
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_OK) return;
  // The buffer's text is more specific; the general text of the code serves when the buffer stayed
  // empty.
  const QString reason = QString::fromUtf8(errorText[0] != '\0' ? errorText : curl_easy_strerror(code)).trimmed();
  if (isConnectionFailure(code)) throw EMailConnectError(settings_.host, reason);
  throw EMailSendError(reason);
}

}  // namespace zentio::notes
