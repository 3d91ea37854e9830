/*
 * Turns a card record into signed text and back. signCard puts the base32 signature after the
 * payload and a dot; readCardCode matches the layout, decodes the signature, verifies it over the
 * text before the last dot and only then converts the fields. payload() and codePattern() describe
 * one layout and must change together, or freshly signed cards read as forged. The SigningKey
 * constructor and readCardCode initialise libsodium themselves, so callers have no order to keep.
 */
#include "methods/card_code.h"

#include <QRegularExpression>

#include <sodium.h>

#include <stdexcept>

namespace zentio::server::cards {

namespace {

// The position is the 5-bit value: A is 0, Z is 25, '2' is 26, '7' is 31. fromBase32 computes the
// inverse by arithmetic, so both must change together.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
// 512 bits rounded up to 5-bit groups: 102 characters hold 510 bits and the last one the remaining
// 2.
constexpr int kSignatureChars = (crypto_sign_BYTES * 8 + 4) / 5;  // 103

void initSodium() {
  // sodium_init returns 1 when it has already run, so repeated calls pass.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

const unsigned char* bytes(const QByteArray& data) {
  return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytes(QByteArray& data) {
  return reinterpret_cast<unsigned char*>(data.data());
}

// Numbers without leading zeros: one record has one text.
const QRegularExpression& codePattern() {
  // readCardCode takes the groups by number, so a new group shifts them. "$" would also match
  // before a final newline; the reader trims first.
  static const QRegularExpression pattern(QStringLiteral("^ZC1\\.(0|[1-9]\\d{0,4})\\.([1-9]\\d{0,4})\\.(0|[1-9]\\d{0,"
                                                         "14})\\.(\\d{8})\\.(0|[1-9]\\d{0,9})\\.([A-Z2-7]{%1})$")
                                              .arg(kSignatureChars));
  return pattern;
}

}  // namespace

QString CardRecord::payload() const {
  return QStringLiteral("ZC1.%1.%2.%3.%4.%5")
      .arg(company)
      .arg(cardNumber)
      .arg(identification)
      .arg(issued.toString(QStringLiteral("yyyyMMdd")))
      .arg(request);
}

SigningKey::SigningKey(const QByteArray& seed) {
  initSodium();
  // libsodium takes no seed length, so a shorter array would be read past its end.
  if (seed.size() != crypto_sign_SEEDBYTES) throw std::runtime_error("the card signing key must be 32 bytes");
  secretKey_.resize(crypto_sign_SECRETKEYBYTES);
  publicKey_.resize(crypto_sign_PUBLICKEYBYTES);
  crypto_sign_seed_keypair(bytes(publicKey_), bytes(secretKey_), bytes(seed));
}

QByteArray SigningKey::sign(const QByteArray& message) const {
  QByteArray signature(crypto_sign_BYTES, '\0');
  crypto_sign_detached(bytes(signature), nullptr, bytes(message), static_cast<unsigned long long>(message.size()),
                       bytes(secretKey_));
  return signature;
}

QString signCard(const SigningKey& key, const CardRecord& record) {
  const QString payload = record.payload();
  return payload + QLatin1Char('.') + base32(key.sign(payload.toLatin1()));
}

ReadCode readCardCode(const QString& code, const QByteArray& publicKey) {
  initSodium();
  // Starts as forged without a record, which is what each early return hands back.
  ReadCode read;
  if (publicKey.size() != crypto_sign_PUBLICKEYBYTES) return read;
  const QString text = code.trimmed();
  const QRegularExpressionMatch match = codePattern().match(text);
  if (!match.hasMatch()) return read;
  // The pattern fixed the length and alphabet, so what can still fail is the last character: its
  // low 3 bits must be zero, which leaves A, I, Q and Y.
  const std::optional<QByteArray> signature = fromBase32(match.captured(6));
  if (!signature || signature->size() != crypto_sign_BYTES) return read;
  // The received text itself is verified, not one rebuilt from the fields. The signature holds no
  // dot, so the last dot ends the payload.
  const QByteArray payload = text.left(text.lastIndexOf(QLatin1Char('.'))).toLatin1();
  if (crypto_sign_verify_detached(bytes(*signature), bytes(payload), static_cast<unsigned long long>(payload.size()),
                                  bytes(publicKey)) != 0) {
    return read;
  }
  CardRecord record;
  // Five digits fit an int, but ten can pass 32 bits, so the request is read as 64 bits and
  // checked below before the narrowing casts.
  const int company = match.captured(1).toInt();
  const int number = match.captured(2).toInt();
  const qlonglong request = match.captured(5).toLongLong();
  const QDate issued = QDate::fromString(match.captured(4), QStringLiteral("yyyyMMdd"));
  // Signed by this key yet out of range: no server of ours writes such a record.
  if (company > 32767 || number > 32767 || request > 2147483647 || !issued.isValid()) return read;
  record.company = static_cast<std::int16_t>(company);
  record.cardNumber = static_cast<std::int16_t>(number);
  record.identification = match.captured(3).toLongLong();
  record.issued = issued;
  record.request = static_cast<std::int32_t>(request);
  // Set together with the record: verificarCarne dereferences the record on the strength of this
  // value.
  read.signature = Signature::WellSigned;
  read.record = record;
  return read;
}

QString publicKeyText(const QByteArray& publicKey) {
  return QString::fromLatin1(publicKey.toHex());
}

std::optional<QByteArray> publicKeyFromText(const QString& text) {
  static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}$"));
  const QString trimmed = text.trimmed();
  // Checked first because fromHex skips characters that are not hexadecimal instead of failing.
  if (!hex.match(trimmed).hasMatch()) return std::nullopt;
  return QByteArray::fromHex(trimmed.toLatin1());
}

QString base32(const QByteArray& data) {
  QString text;
  text.reserve((data.size() * 8 + 4) / 5);
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : data) {
    // The unsigned cast keeps a byte from 0x80 up from sign-extending over the bits carried in the
    // buffer.
    buffer = (buffer << 8U) | static_cast<unsigned char>(c);
    bits += 8;
    while (bits >= 5) {
      bits -= 5;
      text += QLatin1Char(kAlphabet[(buffer >> static_cast<unsigned>(bits)) & 31U]);
    }
  }
  // Pads the last group with zeros on the right: byte 0x66 gives 01100 (M), then 110 becomes 11000
  // (Y), so "MY".
  if (bits > 0) text += QLatin1Char(kAlphabet[(buffer << static_cast<unsigned>(5 - bits)) & 31U]);
  return text;
}

// Inverse of base32, without lower case or padding. "MY" gives 0x66 with two zero bits left over;
// "MZ" leaves 01 and is refused.
std::optional<QByteArray> fromBase32(const QString& text) {
  QByteArray data;
  data.reserve(text.size() * 5 / 8);
  unsigned buffer = 0;
  int bits = 0;
  for (const QChar ch : text) {
    // A character outside Latin-1 becomes 0 here and falls to the refusal below.
    const char c = ch.toLatin1();
    unsigned value = 0;
    if (c >= 'A' && c <= 'Z') {
      value = static_cast<unsigned>(c - 'A');
    } else if (c >= '2' && c <= '7') {
      value = static_cast<unsigned>(c - '2') + 26U;
    } else {
      return std::nullopt;
    }
    // At most 7 bits are carried over, so 12 are in use after the shift and the mask drops only
    // spent ones.
    buffer = ((buffer << 5U) | value) & 0xFFFFU;
    bits += 5;
    if (bits >= 8) {
      bits -= 8;
      data += static_cast<char>((buffer >> static_cast<unsigned>(bits)) & 0xFFU);
    }
  }
  // The bits past the last whole byte must be zero: one byte string has one text.
  if (bits > 0 && (buffer & ((1U << static_cast<unsigned>(bits)) - 1U)) != 0) return std::nullopt;
  return data;
}

}  // namespace zentio::server::cards
