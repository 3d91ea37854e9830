#pragma once

// The signed record a numbered card carries as a QR code: company, card number, identification, issue date and
// request number under a format version, signed with the server's Ed25519 key (libsodium). The text is made of
// QR alphanumeric characters only (digits, capitals, "."), so the code stays small:
//
//   ZC1.<company>.<card number>.<identification>.<yyyymmdd>.<request>.<signature, 103 base32 capitals>
//
// The signature covers everything before its dot. Anyone with the public key can tell a well-signed record from
// a forged one; only the server knows whether a well-signed card was revoked.

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

namespace zentio::server::cards {

struct CardRecord {
  std::int16_t company = 0;
  std::int16_t cardNumber = 0;
  qint64 identification = 0;
  QDate issued;
  std::int32_t request = 0;

  // The signed part of the code: "ZC1." and the fields.
  QString payload() const;
  bool operator==(const CardRecord&) const = default;
};

// The server's signing key: the 32-byte seed and the key pair libsodium derives from it.
class SigningKey {
 public:
  // Raises std::runtime_error unless the seed is 32 bytes.
  explicit SigningKey(const QByteArray& seed);
  QByteArray publicKey() const { return publicKey_; }
  QByteArray sign(const QByteArray& message) const;

 private:
  QByteArray secretKey_;  // 64 bytes, libsodium's form
  QByteArray publicKey_;  // 32 bytes
};

// The whole code text of a record signed with the key.
QString signCard(const SigningKey& key, const CardRecord& record);

enum class Signature { WellSigned, Forged };

struct ReadCode {
  Signature signature = Signature::Forged;
  std::optional<CardRecord> record;  // set when well signed
};

// Checks a code text (surrounding blanks ignored) against a 32-byte public key. Anything that is not exactly a
// record of this format with a valid signature is forged.
ReadCode readCardCode(const QString& code, const QByteArray& publicKey);

// The public key as 64 hexadecimal digits, and back (nullopt for anything else).
QString publicKeyText(const QByteArray& publicKey);
std::optional<QByteArray> publicKeyFromText(const QString& text);

// RFC 4648 base32 without padding, capitals.
QString base32(const QByteArray& bytes);
std::optional<QByteArray> fromBase32(const QString& text);

}  // namespace zentio::server::cards
