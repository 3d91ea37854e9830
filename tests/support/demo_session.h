#pragma once

// The values the suite's shell hands the card module when a user of the demo installation opens the card screen
// against a test server: the master form logs in with them.

#include "framework/session_values.h"
#include "support/demo_server.h"
#include "wire/server_identity.h"

#include <QString>

namespace zentio::support {

inline framework::SessionValues demoSessionValues(int port, const QString& user,
                                                  const QString& permissions = QStringLiteral("1CSSSSSNNNN")) {
  framework::SessionValues session;
  session.protocol = QStringLiteral("DCOM");
  session.computerName = QStringLiteral("127.0.0.1:%1").arg(port);
  session.userCodeAsPassed = user;
  session.passwordAsPassed = server::testing::demoPassword();
  session.permissionString = permissions;
  session.programName = QStringLiteral("ZNmVorel");
  session.appServerClassId = QString::fromLatin1(server::kServerClassId);
  session.appServerProgId = QString::fromLatin1(server::kServerProgId);
  return session;
}

}  // namespace zentio::support
