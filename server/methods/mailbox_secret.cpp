/*
 * Seals mailbox passwords with libsodium's secretbox before they reach GN_USUAR, and opens them
 * again for their owner. Both registered methods work on the row of the session user; a user code
 * sent by the client is only compared with it. The seal and open functions raise
 * std::runtime_error, which the methods turn into MethodError so that the text can be shown to the
 * user. The prefix on the stored text is what tells a sealed value from any other.
 */
#include "methods/mailbox_secret.h"

#include "methods/method_support.h"

#include <sodium.h>

#include <stdexcept>

namespace zentio::server {

namespace {

using methods::argument;
using methods::MethodError;

const QString kPrefix = QStringLiteral("SBX1:");

// Called before each secretbox call, because those take the key as a bare pointer and read 32
// bytes whatever its real length. sodium_init may be called repeatedly: it returns 1 when the
// library is already set up, and only a negative result is a failure.
void checkKey(const QByteArray& key) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  if (key.size() != crypto_secretbox_KEYBYTES) {
    throw std::runtime_error("El servidor no tiene clave para los secretos (--secret-key-file)");
  }
}

// The pointer is borrowed from the array, so it must not outlive it or a change to it.
const unsigned char* bytes(const QByteArray& data) {
  return reinterpret_cast<const unsigned char*>(data.constData());
}

Param textParam(const char* name, const QString& value) {
  return {QString::fromLatin1(name), db::Variant(value), db::FieldType::String};
}

// The caller may only ask for the session user's own row; the refusal does not say whether others have one.
void checkOwnUser(const CallContext& context, const QString& user) {
  if (user.trimmed().compare(context.session.user.trimmed(), Qt::CaseInsensitive) != 0) {
    throw MethodError(QStringLiteral("Solo se puede leer la clave del buzón del usuario de la sesión"));
  }
}

db::Variant leerClaveBuzon(CallContext& context, std::vector<db::Variant>& args) {
  const QString user = argument(args, 0, "LeerClaveBuzon").toDisplayString();
  // Called only for its check: it throws when the output slot was not sent, which keeps the writes
  // to args[1] below in range.
  argument(args, 1, "LeerClaveBuzon");
  checkOwnUser(context, user);
  const QueryResult result =
      context.connection.query(QStringLiteral("SELECT PAS_MBOX FROM GN_USUAR WHERE UPPER(COD_USUA) = UPPER(:COD_USUA)"),
                               {textParam("COD_USUA", context.session.user)});
  const QString stored = result.rows.empty() ? QString() : result.rows.front().front().toDisplayString().trimmed();
  // Cleared before any outcome is known, so the slot does not carry back what the client put in it
  // when the answer is 0.
  args[1] = db::Variant(QString());
  if (stored.isEmpty()) return db::Variant(std::int32_t{0});
  if (!isSealedMailboxPassword(stored)) {
    throw MethodError(QStringLiteral("La clave del buzón no está guardada cifrada: guárdela de nuevo"));
  }
  try {
    args[1] = db::Variant(openMailboxPassword(context.settings.secretKey, stored));
  } catch (const std::runtime_error& e) {
    throw MethodError(QString::fromUtf8(e.what()));
  }
  return db::Variant(std::int32_t{1});
}

db::Variant guardarClaveBuzon(CallContext& context, std::vector<db::Variant>& args) {
  const QString password = argument(args, 0, "GuardarClaveBuzon").toDisplayString();
  QString sealed;
  try {
    // An empty password is stored as empty text without needing a key; LeerClaveBuzon then answers
    // 0.
    sealed = password.isEmpty() ? QString() : sealMailboxPassword(context.settings.secretKey, password);
  } catch (const std::runtime_error& e) {
    throw MethodError(QString::fromUtf8(e.what()));
  }
  context.connection.execute(
      QStringLiteral("UPDATE GN_USUAR SET PAS_MBOX = :PAS_MBOX WHERE UPPER(COD_USUA) = UPPER(:COD_USUA)"),
      {textParam("PAS_MBOX", sealed), textParam("COD_USUA", context.session.user)});
  return {};
}

}  // namespace

// Looks at the prefix only, with case; whether the rest can be opened is known only to
// openMailboxPassword.
bool isSealedMailboxPassword(const QString& text) {
  return text.startsWith(kPrefix);
}

QString sealMailboxPassword(const QByteArray& key, const QString& password) {
  checkKey(key);
  const QByteArray clear = password.toUtf8();
  // Layout is nonce (24 bytes), then authentication tag (16), then ciphertext as long as the UTF-8
  // password. A 5-byte password gives 45 bytes, which is 60 base64 characters, or 65 with the
  // prefix.
  QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size(), '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  // A nonce must not repeat under one key, so each call draws a new random one; the same password
  // therefore seals to a different text each time.
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, bytes(clear),
                        static_cast<unsigned long long>(clear.size()), nonce, bytes(key));
  return kPrefix + QString::fromLatin1(out.toBase64());
}

QString openMailboxPassword(const QByteArray& key, const QString& sealed) {
  checkKey(key);
  if (!isSealedMailboxPassword(sealed)) throw std::runtime_error("La clave del buzón no está cifrada");
  const QByteArray box = QByteArray::fromBase64(sealed.mid(kPrefix.size()).toLatin1());
  const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  // Guards the subtraction below against a negative size. Exactly 40 bytes is accepted and is a
  // sealed empty password.
  if (box.size() < overhead) throw std::runtime_error("La clave del buzón guardada está dañada");
  QByteArray clear(box.size() - overhead, '\0');
  // The tag is verified before anything is decrypted, so a different key or an altered box gives a
  // nonzero result instead of garbled text.
  if (crypto_secretbox_open_easy(
          reinterpret_cast<unsigned char*>(clear.data()), bytes(box) + crypto_secretbox_NONCEBYTES,
          static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES), bytes(box), bytes(key)) != 0) {
    throw std::runtime_error("La clave del buzón guardada no corresponde a la clave del servidor");
  }
  return QString::fromUtf8(clear);
}

void registerMailboxMethods(MethodRegistry& registry) {
  registry.add(QStringLiteral("LeerClaveBuzon"), leerClaveBuzon);
  registry.add(QStringLiteral("GuardarClaveBuzon"), guardarClaveBuzon);
}

}  // namespace zentio::server
