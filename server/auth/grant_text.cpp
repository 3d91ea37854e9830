/*
 * Normalises a grant to nine S/N flags: the compact flag form is tried first, then "all" and
 * "none", then a comma list of words. The position of a word in the table is the position of its
 * flag, so the table must keep the order of the flags.
 */
#include "auth/grant_text.h"

#include <QRegularExpression>
#include <QStringList>

#include <stdexcept>

namespace zentio::server {

namespace {

const char* const kWords[kRightsFlagCount] = {"edit",          "insert",     "delete",        "consult",   "print",
                                              "update-record", "update-all", "delete-record", "delete-all"};

}  // namespace

QString parseGrantText(const QString& text) {
  const QString trimmed = text.trimmed();
  static const QRegularExpression flags(QStringLiteral("^[SNsn]{1,9}$"));
  // Short forms are padded on the right: "sn" becomes "SNNNNNNNN".
  if (flags.match(trimmed).hasMatch()) return trimmed.toUpper().leftJustified(kRightsFlagCount, QLatin1Char('N'));

  QString result(kRightsFlagCount, QLatin1Char('N'));
  const QString lower = trimmed.toLower();
  if (lower == QLatin1String("all")) return QString(kRightsFlagCount, QLatin1Char('S'));
  if (lower == QLatin1String("none")) return result;
  const QStringList words = lower.split(QLatin1Char(','), Qt::SkipEmptyParts);
  if (words.isEmpty()) throw std::invalid_argument("empty grant: give S/N flags or a list of rights");
  for (const QString& rawWord : words) {
    const QString word = rawWord.trimmed();
    bool known = false;
    for (int i = 0; i < kRightsFlagCount; ++i) {
      if (word == QLatin1String(kWords[i])) {
        result[i] = QLatin1Char('S');
        known = true;
      }
    }
    // "all" and "none" count only when they stand alone, so "all,print" ends here. "edit, print"
    // gives "SNNNSNNNN".
    if (!known) throw std::invalid_argument("unknown right in grant: " + word.toStdString());
  }
  return result;
}

}  // namespace zentio::server
