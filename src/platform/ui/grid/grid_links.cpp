/*
 * Builds the SQL condition for a field's value and fits it, with the company code, into a web
 * link's parameter block. webTarget() decodes the digits after "K=" with unscramble(), edits the
 * plain text and encodes it again with scramble(). Both directions take their character order from
 * writeOrder(), so they must go on sharing it.
 */
#include "ui/grid/grid_links.h"

#include "db/field.h"

#include <vector>

namespace zentio::ui::gridlinks {

namespace {

// Positions (0-based) in the order they are written: 1, 3, 5... then the even ones from the last back.
std::vector<int> writeOrder(int length) {
  // For length 5 the order is 1, 3, 4, 2, 0; for length 4 it is 1, 3, 2, 0. Length 0 gives an
  // empty order, as neither loop runs.
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(length));
  for (int i = 1; i < length; i += 2) order.push_back(i);
  const int lastEven = (length - 1) % 2 == 0 ? length - 1 : length - 2;
  for (int i = lastEven; i >= 0; i -= 2) order.push_back(i);
  return order;
}

}  // namespace

std::optional<QString> scramble(const QString& text) {
  QString out;
  out.reserve(text.size() * 3);
  for (const int position : writeOrder(static_cast<int>(text.size()))) {
    // "AB" becomes "103102": B (66 + 37) is written first, then A (65 + 37).
    const int code = text.at(position).unicode() + kScrambleOffset;
    if (code > 999) return std::nullopt;
    out += QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
  }
  return out;
}

std::optional<QString> unscramble(const QString& block) {
  if (block.size() % 3 != 0) return std::nullopt;
  const int length = static_cast<int>(block.size() / 3);
  QString text(length, QChar());
  const std::vector<int> order = writeOrder(length);
  for (int n = 0; n < length; ++n) {
    bool ok = false;
    const int code = block.mid(qsizetype{n} * 3, 3).toInt(&ok, 10) - kScrambleOffset;
    // toInt() also accepts signs and blanks, as in "+42", so each character must be a digit
    // itself.
    for (int k = 0; k < 3; ++k)
      if (!block.at(n * 3 + k).isDigit()) ok = false;
    if (!ok || code < 0) return std::nullopt;
    text[order[static_cast<std::size_t>(n)]] = QChar(code);
  }
  return text;
}

QString condition(const QString& fieldName, bool textField, const QString& value) {
  if (value.isEmpty()) return QString();
  if (textField) {
    QString literal = value;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    return QStringLiteral("AND UPPER(%1) = UPPER ('%2')").arg(fieldName, literal);
  }
  return QStringLiteral("AND %1=%2").arg(fieldName, value);
}

QString condition(const db::Field& field) {
  return condition(field.fieldName(), field.isText(), field.displayText());
}

bool isWebTarget(const QString& target) {
  return target.contains(QLatin1String("HTTP"), Qt::CaseInsensitive);
}

QString webTarget(const QString& target, const QString& company, const QString& condition) {
  const qsizetype k = target.indexOf(QLatin1String("K="), 0, Qt::CaseInsensitive);
  if (k < 0) return target;
  const qsizetype start = k + 2;
  // The block is the run of digits after "K="; whatever follows it is kept unchanged at the end.
  qsizetype end = start;
  while (end < target.size() && target.at(end).isDigit()) ++end;
  const std::optional<QString> plain = unscramble(target.mid(start, end - start));
  QString block;
  if (plain) {
    QStringList lines = plain->split(QLatin1Char('&'));
    if (lines.size() >= 3) {
      QString& line = lines[2];
      qsizetype digits = 0;
      while (digits < line.size() && line.at(digits).isDigit()) ++digits;
      // Only the leading digits give way to the company: with company 7, "12ABC" becomes "7ABC".
      line = company + line.mid(digits);
    }
    block = lines.join(QLatin1Char('&'));
    const QString quoted = QLatin1Char('"') + condition + QLatin1Char('"');
    block += (block.count(QLatin1Char('&')) < 6 ? QStringLiteral("&") : QStringLiteral(" ")) + quoted;
  }
  // The block also ends up empty when the new text holds a character too high for three digits.
  const QString scrambled = plain ? scramble(block).value_or(QString()) : QString();
  return target.left(start) + scrambled + target.mid(end);
}

}  // namespace zentio::ui::gridlinks
