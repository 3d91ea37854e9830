#pragma once

// The fixed texts of the back of the card for templates other than the standard one. Paragraphs are separated
// by two carriage returns, which the card shows as a blank line.

#include "cardrequest/layouts/security_phone.h"

#include <QString>

namespace zentio::cardrequest {

inline const QString kParagraphBreak = QStringLiteral("\r\r");

// For external persons (visitors): three paragraphs; the last names the security section's telephone.
QString visitorBackText(const SecurityPhone& phone);
// For the institution's staff: four paragraphs, the first sentence split across the first two.
QString staffBackText();

}  // namespace zentio::cardrequest
