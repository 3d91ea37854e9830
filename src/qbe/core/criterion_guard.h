#pragma once

// A criterion typed by the user goes into a statement as SQL text. Whatever it holds, it must stay inside the
// condition it was written for: it may not end the statement, start a comment that hides the rest, leave a quote
// open or close a parenthesis it did not open. Texts that fail this are never put into a statement as SQL.

#include <QString>

namespace zentio::qbe {

// True when the text, read as SQL, has only terminated '...' texts and "..." names, no ';', no comment marker
// ("--", "/*", "*/"), no dollar quoting and no backslash-escaped (E'...') text, and parentheses that balance
// without ever closing more than were opened.
bool criterionStaysInside(const QString& text);

}  // namespace zentio::qbe
