#pragma once

// The users' mailbox passwords (GN_USUAR.PAS_MBOX) are kept sealed at rest with the server's secret key
// (libsodium secretbox, key from the server's settings, never in the database). Client statements only ever see
// the sealed text; the clear password is answered only to the user it belongs to, by LeerClaveBuzon.

#include "methods/method_registry.h"

#include <QByteArray>
#include <QString>

namespace zentio::server {

// "SBX1:" and the base64 of nonce and box. Raises std::runtime_error without a 32-byte key.
QString sealMailboxPassword(const QByteArray& key, const QString& password);
// The clear password of a sealed text; raises std::runtime_error when the text was not sealed with this key.
QString openMailboxPassword(const QByteArray& key, const QString& sealed);
bool isSealedMailboxPassword(const QString& text);

// LeerClaveBuzon(user, out password) -> 1 when the user has a mailbox password: only for the session's own
// user. GuardarClaveBuzon(password): seals and stores the session user's mailbox password.
void registerMailboxMethods(MethodRegistry& registry);

}  // namespace zentio::server
