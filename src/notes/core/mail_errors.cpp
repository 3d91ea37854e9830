/*
 * Builds the two-line text of a failed connection: the quoted host, then the reason after CR.
 */
#include "notes/core/mail_errors.h"

namespace zentio::notes {

EMailConnectError::EMailConnectError(const QString& host, const QString& reason)
    : Exception(QStringLiteral("Imposible conectar con el servidor ") + QLatin1Char('"') + host + QLatin1Char('"') +
                QLatin1Char('\r') + reason) {}

}  // namespace zentio::notes
