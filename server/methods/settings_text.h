#pragma once

// The module's settings text (sections in square brackets, "key=value" lines), as kept per company on the server.

#include <QString>

namespace zentio::server::methods {

// The stored text with every key of the incoming text written into it; sections and keys the incoming text lacks
// stay. The card printing sends a text holding only its "MEDIDA" section, and the photo folder sections "RUTA"
// and "EXTE" must survive that. Names compare without regard to case.
QString mergeSettingsText(const QString& stored, const QString& incoming);

}  // namespace zentio::server::methods
