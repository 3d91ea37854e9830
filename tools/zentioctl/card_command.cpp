// card: the cards' signed codes. "card public-key" prints the server's public key (asked of the server when
// logged in, else read from the data folder's key file); "card verify" checks codes given as text or read from
// a PNG or PDF of the card with zbar: offline with --public-key (well signed or forged), else on the server
// (valid, revoked, unknown or forged).

#include "command_table.h"

#include "cardrequest/codes/card_qr.h"
#include "methods/card_code.h"
#include "methods/card_key.h"
#include "methods/card_methods.h"
#include "util/exceptions.h"

#include <QFile>

#include <ostream>
#include <stdexcept>

namespace zentioctl {

namespace {

namespace cards = zentio::server::cards;

const char* const kUsage =
    "card public-key | card verify [--public-key HEX|--public-key-file FILE] (CODE... | --file PNG|PDF...)";

// With --user the key is asked of the server through a logged-in session. Without it the seed is
// read from the data folder's key file and the public key computed from it, which needs read
// access to that folder but no running server. Only the public half is printed in either case.
int publicKey(CommandContext& c) {
  if (!c.options.user.isEmpty()) {
    auto client = c.loggedInClient();
    std::vector<zentio::db::Variant> args{zentio::db::Variant()};
    const zentio::db::Variant key = client->invoke(QStringLiteral("ClavePublicaCarne"), args);
    client->disconnect();
    c.out << key.toDisplayString().toStdString() << "\n";
    return 0;
  }
  const QByteArray seed = cards::readCardKey(cards::cardKeyPath(c.dataDir()));
  c.out << cards::publicKeyText(cards::SigningKey(seed).publicKey()).toStdString() << "\n";
  return 0;
}

// Text from the command line and text from a file pass through the same publicKeyFromText check,
// so the caller receives a parsed key or an exception and needs no test of its own.
QByteArray publicKeyOption(const QString& text, bool isFile) {
  QString value = text;
  if (isFile) {
    QFile file(text);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the --public-key-file");
    value = QString::fromLatin1(file.readAll());
  }
  const std::optional<QByteArray> key = cards::publicKeyFromText(value);
  if (!key) throw std::runtime_error("the public key is 64 hexadecimal digits (zentioctl card public-key)");
  return *key;
}

// One line per code: the answer, then what the server knows of the card.
int verify(CommandContext& c) {
  // Whether this stays empty decides the path further down: with a key the codes are checked here
  // without a login, otherwise each one is sent to the server.
  QByteArray offlineKey;
  QStringList codes;
  bool anyFile = false;
  // Starts at 1 because the first argument is the word "verify" that card() dispatched on.
  for (qsizetype i = 1; i < c.args.size(); ++i) {
    const QString& a = c.args[i];
    const bool hasValue = i + 1 < c.args.size();
    if ((a == u"--public-key" || a == u"--public-key-file") && hasValue) {
      // The reference a stays bound to the option word after i has moved on to its value, so the
      // comparison still tells which of the two options was given.
      offlineKey = publicKeyOption(c.args[++i], a == u"--public-key-file");
    } else if (a == u"--file" && hasValue) {
      anyFile = true;
      const QString path = c.args[++i];
      // A decoding error ends the command at once with status 1, and codes collected earlier go
      // unchecked because checking starts after this loop. A file without a QR code only adds a
      // message, and the remaining arguments are still read.
      try {
        const QStringList found = zentio::cardrequest::decodeQrFile(path);
        if (found.isEmpty()) c.err << "no QR code found in " << path.toStdString() << "\n";
        codes << found;
      } catch (const zentio::Exception& e) {
        c.err << e.message().toStdString() << "\n";
        return 1;
      }
    } else if (a.startsWith(u"--")) {
      return c.usageError(kUsage);
    } else {
      codes << a;
    }
  }
  if (codes.isEmpty()) {
    // When files were named but held no code, the arguments were right and the check failed:
    // status 1, not the 2 of a usage error.
    if (anyFile) return 1;
    return c.usageError(kUsage);
  }

  // One bad code turns this false for good, but the loops go on, so each code gets its line and
  // the exit status covers them all.
  bool allValid = true;
  if (!offlineKey.isEmpty()) {
    for (const QString& code : codes) {
      const cards::ReadCode read = cards::readCardCode(code, offlineKey);
      const bool good = read.signature == cards::Signature::WellSigned;
      allValid = allValid && good;
      c.out << (good ? "BIEN FIRMADO" : cards::kForged);
      // The record is dereferenced only for a well signed code; a forged one gets its verdict
      // alone.
      if (good) {
        c.out << "\tempresa " << read.record->company << "\tcarné " << read.record->cardNumber << "\tidentificación "
              << read.record->identification << "\texpedido "
              << read.record->issued.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
      }
      c.out << "\n";
    }
    return allValid ? 0 : 1;
  }

  auto client = c.loggedInClient();
  for (const QString& code : codes) {
    // The second argument is a place for the server's answer: invoke fills it by reference, while
    // the state itself is the return value.
    std::vector<zentio::db::Variant> args{zentio::db::Variant(code), zentio::db::Variant()};
    const QString state = client->invoke(QStringLiteral("VerificarCarne"), args).toDisplayString();
    allValid = allValid && state == QLatin1String(cards::kValid);
    c.out << state.toStdString();
    const zentio::db::Variant& answer = args[1];
    if (answer.isArray() && state != QLatin1String(cards::kForged)) {
      // Reads the answer by offset from its lower bound, whatever that is: with a lower bound of
      // 1, at(3) reads position 4. An offset past the upper bound gives an empty string, so a
      // short answer leaves blank columns.
      auto at = [&answer](int i) {
        const int position = answer.lowBound() + i;
        return position <= answer.highBound() ? answer.at(position).toDisplayString() : QString();
      };
      // The elements at offsets 1 and 2 are printed for a valid card only. Other states that carry
      // an answer, except forged, start with the company column.
      if (state == QLatin1String(cards::kValid)) {
        c.out << "\t" << at(1).toStdString() << "\t" << at(2).toStdString();
      }
      c.out << "\tempresa " << at(4).toStdString() << "\tcarné " << at(5).toStdString() << "\texpedido "
            << at(3).toStdString();
    }
    c.out << "\n";
  }
  client->disconnect();
  return allValid ? 0 : 1;
}

int card(CommandContext& c) {
  if (c.args.isEmpty()) return c.usageError(kUsage);
  if (c.args.first() == u"public-key") return publicKey(c);
  if (c.args.first() == u"verify") return verify(c);
  return c.usageError(kUsage);
}

const CommandRegistration kCard{{QStringLiteral("card"), QString::fromLatin1(kUsage),
                                 QStringLiteral("The cards' signed codes: the public key, and checking codes"), card}};

}  // namespace

}  // namespace zentioctl
