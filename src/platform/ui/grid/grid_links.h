#pragma once

// The title links of the data grid: the condition built from the current record, the suite's scrambled
// parameter block of web links, and how a link target becomes the program or page that is opened.

#include <QString>
#include <QStringList>

#include <optional>

namespace zentio::db {
class Field;
}

namespace zentio::ui::gridlinks {

// Added to every character code before it is written; the programs that read the block use the same one. Codes
// up to 999 - kScrambleOffset fit the three digits, which covers Latin-1 and the rest of the European letters.
inline constexpr int kScrambleOffset = 37;

// Each character as three digits (code + offset), those of the even positions (2, 4...) first, then those of
// the odd positions from the last one back to the first. Nothing when a character does not fit three digits.
std::optional<QString> scramble(const QString& text);
// The inverse of scramble(); nothing for a block that is not made of such numbers.
std::optional<QString> unscramble(const QString& block);

// The condition for the value of a field of the current record: empty for an empty value; for a text field
// "AND UPPER(FIELD) = UPPER ('value')", the value as a quoted literal with its quotes doubled, so that a
// record's text stays a value; otherwise "AND FIELD=value".
QString condition(const QString& fieldName, bool textField, const QString& value);
QString condition(const db::Field& field);

// A web link target with the current company and the condition put into its parameter block (after "K="):
// line 3 of the block starts with the company code, which is replaced; the condition is appended in double
// quotes after "&" while the block has fewer than six "&", else after a blank. A target whose block cannot be
// read gets an empty block.
QString webTarget(const QString& target, const QString& company, const QString& condition);

bool isWebTarget(const QString& target);

}  // namespace zentio::ui::gridlinks
