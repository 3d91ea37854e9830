/*
 * Takes the module from its session values to a decoded login answer. configureConnection fills in
 * the connection's properties, connectToServer opens it and, through the bridge, passes on where
 * the real server is, and programLogin sends the request and reads the reply. They run in that
 * order, since each needs the connection as the one before left it. The readers at the top give a
 * default for an element that is absent, empty or null, so a short answer decodes without an
 * error.
 */
#include "framework/session_login.h"

#include "data/sdcomconnection.h"
#include "util/exceptions.h"

#include <QLatin1Char>

namespace zentio::framework {

namespace {

QString textAt(const db::Variant& answer, int index) {
  // The bound is tested before the element is touched: with a highest index of 11, asking for 13
  // gives an empty text.
  if (index > answer.highBound()) return {};
  const db::Variant& value = answer.at(index);
  return value.isEmptyOrNull() ? QString() : value.toDisplayString();
}

bool boolAt(const db::Variant& answer, int index) {
  if (index > answer.highBound()) return false;
  const db::Variant& value = answer.at(index);
  if (value.isEmptyOrNull()) return false;
  // A text is true only when it spells "true" in any case, blanks around it ignored: " True " is
  // true, "1" and "S" are false.
  if (value.isText()) return value.toString().trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
  return value.toBool();
}

int intAt(const db::Variant& answer, int index) {
  if (index > answer.highBound()) return 0;
  const db::Variant& value = answer.at(index);
  if (value.isEmptyOrNull()) return 0;
  // A text that is not a whole number gives 0: " 12 " reads as 12, "12a" as 0.
  if (value.isText()) return value.toString().trimmed().toInt();
  return static_cast<int>(value.toInt64());
}

// The comma texts of elements 7 and 8; an empty text is an empty list.
QStringList commaList(const QString& text) {
  // Splitting an empty text would give a list with one empty entry, which would look like one
  // company without a code. Empty parts inside a text are kept, so codes and names still match by
  // position.
  if (text.isEmpty()) return {};
  return text.split(QLatin1Char(','));
}

}  // namespace

bool throughBridge(const SessionValues& session) {
  // The comparison is exact: "dcom" or an empty protocol also goes through the bridge.
  return session.protocol != QLatin1String(kDirectProtocol);
}

void configureConnection(data::SDCOMConnection& connection, const SessionValues& session,
                         const QString& bridgeComputer) {
  connection.setComputerName(session.computerName);
  connection.setServerGUID(session.appServerClassId);
  connection.setServerName(session.appServerProgId);
  if (!throughBridge(session)) {
    // The bridge's properties are emptied so that a connection configured for the bridge earlier
    // keeps none of them.
    connection.setServerGUIDNet(QString());
    connection.setServerNameNet(QString());
    connection.setPublicKeyToken(QString());
    return;
  }
  // These replace the three values set above. The session's computer name is still needed, and
  // connectToServer hands it to the bridge.
  connection.setComputerName(bridgeComputer);
  connection.setServerGUID(session.localServerClassId);
  connection.setServerName(session.localServerProgId);
  // The name first: setting it looks its class up, and the class id the session names is the one that counts.
  connection.setServerNameNet(session.localServerProgId);
  connection.setServerGUIDNet(session.localServerClassId);
  connection.setPublicKeyToken(session.localServerPublicKeyToken);
}

void connectToServer(data::SDCOMConnection& connection, const SessionValues& session) {
  connection.open();
  if (!throughBridge(session)) return;
  std::vector<db::Variant> args{db::Variant(session.protocol), db::Variant(session.computerName)};
  connection.call(QStringLiteral("Set_Appserver"), args);
}

db::Variant loginRequest(const SessionValues& session) {
  bool numeric = false;
  // Blanks are trimmed first, so " 007 " travels as 7; a number too large for an int fails the
  // conversion just as letters do.
  const int company = session.companyCode.trimmed().toInt(&numeric);
  return db::Variant::arrayOf(
      {db::Variant(session.connectionIdentity), db::Variant(session.sessionUser), db::Variant(session.sessionPassword),
       db::Variant(session.userTypeLetter), db::Variant(static_cast<std::int32_t>(numeric ? company : 0)),
       db::Variant(session.programName), db::Variant(session.clientIpAddress), db::Variant(session.protocol)});
}

LoginAnswer readLoginAnswer(const db::Variant& answer) {
  LoginAnswer read;
  if (!answer.isArray()) return read;
  read.engine = textAt(answer, 0);
  read.databaseName = textAt(answer, 1);
  read.serverName = textAt(answer, 2);
  read.message = textAt(answer, 3);
  read.denied = boolAt(answer, 4);
  read.unused5 = boolAt(answer, 5);
  read.hasCompanies = boolAt(answer, 6);
  read.companyCodes = commaList(textAt(answer, 7));
  read.companyNames = commaList(textAt(answer, 8));
  read.serverVersion = textAt(answer, 9);
  read.serverDate = textAt(answer, 10);
  read.permissionString = textAt(answer, 11);
  read.serverInteger = intAt(answer, 12);
  read.shortDateFormat = textAt(answer, 13);
  // The bound is tested here because intAt gives 0 for an absent element, which would look like a
  // count of 0 instead of no count.
  if (answer.highBound() >= 14) read.threadCount = intAt(answer, 14);
  if (answer.highBound() >= 15) read.specialServer = boolAt(answer, 15);
  return read;
}

LoginAnswer programLogin(data::SDCOMConnection& connection, const SessionValues& session) {
  // The second and third arguments are places for the server's output: after the call they are
  // read as the answer and the error message.
  std::vector<db::Variant> args{loginRequest(session), db::Variant(), db::Variant(QString())};
  const db::Variant status = connection.call(QStringLiteral("ProgramLogin"), args);
  // An empty or null status, or a number other than 1, goes on to the answer. The denied mark in
  // it raises nothing here; the caller has to look at it.
  if (!status.isEmptyOrNull() && status.toInt64() == 1) {
    throw Exception(QString::fromUtf8(kLoginErrorPrefix) + args[2].toDisplayString());
  }
  return readLoginAnswer(args[1]);
}

}  // namespace zentio::framework
