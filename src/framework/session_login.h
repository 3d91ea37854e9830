#pragma once

// The login of the module on the application server: the connection's properties by protocol, the connection
// itself (with Set_Appserver through the bridge), the login request and the answer the server gives.

#include "db/variant.h"
#include "framework/session_values.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace zentio::data {
class SDCOMConnection;
}

namespace zentio::framework {

inline constexpr const char* kDirectProtocol = "DCOM";
inline constexpr const char* kLoginErrorPrefix = "Error al iniciar sesión: ";

// "DCOM" connects straight to the session's computer; any other protocol goes through the local bridge, which
// `bridgeComputer` names (empty: the local machine).
void configureConnection(data::SDCOMConnection& connection, const SessionValues& session,
                         const QString& bridgeComputer = {});

bool throughBridge(const SessionValues& session);

// Opens the connection; through the bridge it then tells the bridge where the real server is (Set_Appserver
// with the protocol and the session's computer name).
void connectToServer(data::SDCOMConnection& connection, const SessionValues& session);

// The eight elements: identity, user, password, type letter, company as integer, program, client address,
// protocol. A company code that is not a number travels as 0.
db::Variant loginRequest(const SessionValues& session);

// What the login answer says, element by element.
struct LoginAnswer {
  QString engine;                  // 0: "ORA", "MSSQL", "PG" (our SQLite server says "SQLITE")
  QString databaseName;            // 1
  QString serverName;              // 2
  QString message;                 // 3
  bool denied = false;             // 4
  bool unused5 = false;            // 5
  bool hasCompanies = false;       // 6
  QStringList companyCodes;        // 7
  QStringList companyNames;        // 8
  QString serverVersion;           // 9
  QString serverDate;              // 10
  QString permissionString;        // 11
  int serverInteger = 0;           // 12, kept
  QString shortDateFormat;         // 13
  std::optional<int> threadCount;  // 14, only in longer answers
  bool specialServer = false;      // 15, only in longer answers
};

LoginAnswer readLoginAnswer(const db::Variant& answer);

// Calls ProgramLogin; status 1 raises "Error al iniciar sesión: " + the server's message.
LoginAnswer programLogin(data::SDCOMConnection& connection, const SessionValues& session);

}  // namespace zentio::framework
