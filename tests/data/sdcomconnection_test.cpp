// The connection: its one diagnostic on any failure, the bridge properties and the class table, and late-bound
// calls with by-reference arguments against the real server.

#include "data_server_fixture.h"

#include "support/error_message.h"
#include "support/login.h"

#include "util/exceptions.h"

namespace zentio::data::testing {
namespace {

// The message separates its parts with a lone carriage return, not with the CRLF used in the
// datasets' statements.
const QString kCR = QStringLiteral("\r");

// Tries to connect and answers the error's message. If the connection succeeds the answer is
// empty, which fails the callers' checks on how the message starts, so no separate check is
// needed.
QString connectFailure(SDCOMConnection& connection) {
  try {
    connection.setConnected(true);
  } catch (const Exception& e) {
    return e.message();
  }
  return {};
}

// One row of the table of computer names. The name becomes the end of the test's name, so it has
// to be made of letters and digits.
struct ComputerCase {
  const char* name;
  QString computerName;  // %1: a closed port
  QString shown;         // the computer part of the message
};

class ConnectFailureTest : public ::testing::TestWithParam<ComputerCase> {};

// Empty and blank names mean the local machine; the port is taken from nothing on it so that nothing answers,
// and for the local server a class that is not registered makes the failure certain whatever runs there.
TEST_P(ConnectFailureTest, EveryFailureGivesTheOneDiagnostic) {
  // The port is chosen when the test runs, not when the table is built, which is why the table
  // holds a placeholder. A name without the placeholder is used as it stands.
  const ComputerCase& c = GetParam();
  const QString computer =
      c.computerName.contains(QLatin1String("%1")) ? c.computerName.arg(freeLoopbackPort()) : c.computerName;
  SDCOMConnection connection(QStringLiteral("DCOMCnction"));
  connection.setComputerName(computer);
  connection.setServerGUID(QStringLiteral("{00000000-0000-0000-0000-0000000000AB}"));
  connection.setServerName(QStringLiteral("ZNmVorel.ZNmVorelDmr"));
  const QString shown = c.shown.contains(QLatin1String("%1")) ? QStringLiteral("ComputerName: ") + computer : c.shown;
  // The fixed part of the message: the headline with the connection's name, an empty line, the
  // computer and the server name, an empty line, and the title under which the cause follows.
  const QString head = QStringLiteral("SDCOM DCOMCnction. Non successful connection Server!") + kCR + kCR + shown +
                       kCR + QStringLiteral("Server Name: ZNmVorel.ZNmVorelDmr") + kCR + kCR +
                       QStringLiteral("Error message:") + kCR;
  const QString message = connectFailure(connection);
  ASSERT_TRUE(message.startsWith(head)) << message.toStdString();
  // The cause itself depends on the platform, so the test asks only that there is one.
  EXPECT_GT(message.size(), head.size()) << "the platform's own message follows";
  EXPECT_FALSE(connection.connected());
}

INSTANTIATE_TEST_SUITE_P(
    Computers, ConnectFailureTest,
    ::testing::Values(ComputerCase{"Empty", QString(), QStringLiteral("ComputerName: LocalMachine")},
                      ComputerCase{"Blanks", QStringLiteral("   "), QStringLiteral("ComputerName: LocalMachine")},
                      ComputerCase{"ClosedPort", QStringLiteral("127.0.0.1:%1"), QStringLiteral("%1")}),
    [](const ::testing::TestParamInfo<ComputerCase>& row) { return std::string(row.param.name); });

using ConnectionTest = DataServerTest;

TEST_P(ConnectionTest, AClassTheServerDoesNotKnowFailsWithItsMessage) {
  auto c = connection();
  // Replaces the class id that connection() has set. The server is there and answers, so the
  // failure comes from the class and not from the network.
  c->setServerGUID(QStringLiteral("{00000000-0000-0000-0000-000000000001}"));
  const QString message = connectFailure(*c);
  // The connection was made without a name, so DCOMCnction here is the name it has by default.
  EXPECT_TRUE(message.startsWith(QStringLiteral("SDCOM DCOMCnction. Non successful connection Server!\r\r") +
                                 QStringLiteral("ComputerName: ") + target()))
      << message.toStdString();
  EXPECT_TRUE(message.endsWith(QStringLiteral("Error message:\rClass not registered"))) << message.toStdString();
}

TEST_P(ConnectionTest, ServerNameNetSetToItsValueKeepsTheConnection) {
  auto c = connection();
  // Set before connecting, because giving the property a new value closes an open connection.
  c->setServerNameNet(QStringLiteral("ZNmVorelBD.ZNmVorel"));
  c->setConnected(true);
  ASSERT_TRUE(c->connected());
  // The same value again is no change, so the connection stays open; the different name below
  // closes it.
  c->setServerNameNet(QStringLiteral("ZNmVorelBD.ZNmVorel"));
  EXPECT_TRUE(c->connected());
  c->setServerNameNet(QStringLiteral("Otro.Servidor"));
  EXPECT_FALSE(c->connected());
  EXPECT_EQ(c->serverGUIDNet(), QString()) << "a name the table does not know leaves no class id";
}

TEST_P(ConnectionTest, BridgePropertiesWhileLoadingNeitherDisconnectNorLookUp) {
  auto c = connection();
  c->setConnected(true);
  // While loading is set, the two bridge properties just store what they are given. The name used
  // here is one the class table knows, so the empty class id that follows is due to loading and
  // not to a failed look-up.
  c->setLoading(true);
  c->setServerNameNet(QStringLiteral("ZNmVorelBD.ZNmVorel"));
  EXPECT_TRUE(c->connected());
  EXPECT_EQ(c->serverGUIDNet(), QString()) << "no look-up while loading";
  c->setServerGUIDNet(QStringLiteral("{F7EF978D-063C-41D8-BE26-1407CCF1D215}"));
  EXPECT_TRUE(c->connected());
  c->setLoading(false);
  // With loading over, an id different from the stored one closes the connection again.
  c->setServerGUIDNet(QStringLiteral("{76C45AD6-5F21-4783-8DF3-186A2EF137D3}"));
  EXPECT_FALSE(c->connected());
}

TEST_P(ConnectionTest, LateBoundCallsReplaceTheirByReferenceArguments) {
  // The login with the right password creates the user and opens the session, so the second login
  // below can fail for its password alone.
  auto c = loggedIn(QStringLiteral("LUISA"), QStringLiteral("all"));
  std::vector<db::Variant> args =
      support::programLoginArgs({.user = QStringLiteral("LUISA"), .password = QStringLiteral("wrong")});
  // A refused login does not raise: the call returns normally and the server's answer is in the
  // arguments, where element 4 of the second is true and the third holds the text for the user.
  c->call(QStringLiteral("ProgramLogin"), args);
  ASSERT_TRUE(args[1].isArray());
  EXPECT_TRUE(args[1].at(4).toBool());
  EXPECT_EQ(args[2].toString(), QStringLiteral("Usuario o contraseña no válidos"));

  // The assignment empties the list and passes that same vector on, since the call takes its
  // arguments by reference and a temporary would not do. It also shows that the session still
  // answers after the refused login.
  EXPECT_EQ(c->appServer().call(QStringLiteral("BuscarFechaServidor"), args = {}).kind(), db::Variant::Kind::DateTime);
}

TEST_P(ConnectionTest, ARefusedCallRaisesTheServersMessage) {
  // This connection has not logged in, and that is why the server refuses the call. Unlike a
  // refused login, this reaches the caller as an exception.
  auto c = connection();
  std::vector<db::Variant> none;
  zentio::support::errorMessage<EAppServerError>(
      [&] { c->call(QStringLiteral("BuscarFechaServidor"), none); },
      [&](const EAppServerError& e) { EXPECT_FALSE(e.message().isEmpty()); });
}

INSTANTIATE_TEST_SUITE_P(Engines, ConnectionTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

// The text given to the property and what the property answers afterwards; the two differ when the
// text is in lower case.
struct GuidCase {
  const char* name;
  QString text;
  QString reads;
};

class ServerGUIDNetTest : public ::testing::TestWithParam<GuidCase> {};

TEST_P(ServerGUIDNetTest, ReadsBackInBracedCapitals) {
  SDCOMConnection c;
  c.setServerGUIDNet(GetParam().text);
  EXPECT_EQ(c.serverGUIDNet(), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(Texts, ServerGUIDNetTest,
                         ::testing::Values(GuidCase{"Empty", QString(), QString()},
                                           GuidCase{"Lower", QStringLiteral("{76c45ad6-5f21-4783-8df3-186a2ef137d3}"),
                                                    QStringLiteral("{76C45AD6-5F21-4783-8DF3-186A2EF137D3}")},
                                           GuidCase{"AllZero", QStringLiteral("{00000000-0000-0000-0000-000000000000}"),
                                                    QString()}),
                         [](const ::testing::TestParamInfo<GuidCase>& row) { return std::string(row.param.name); });

TEST(ServerGUIDNet, AKnownClassBringsItsProgIdAnUnknownLeavesTheName) {
  SDCOMConnection c;
  c.setServerGUIDNet(QStringLiteral("{76C45AD6-5F21-4783-8DF3-186A2EF137D3}"));
  // Setting the id alone fills in the name, by way of the class table.
  EXPECT_EQ(c.serverNameNet(), QStringLiteral("ZNmVorelBD.ZNmVorel"));
  c.setServerGUIDNet(QStringLiteral("{12345678-0000-0000-0000-000000000000}"));
  // An id the table does not have changes nothing here, so the name of the class set before
  // remains.
  EXPECT_EQ(c.serverNameNet(), QStringLiteral("ZNmVorelBD.ZNmVorel"));
  // The look-up by name ignores case: the table's entry is found from a name all in lower case and
  // brings its id.
  c.setServerNameNet(QStringLiteral("znmvorel.znmvoreldmr"));
  EXPECT_EQ(c.serverGUIDNet(), QStringLiteral("{F7EF978D-063C-41D8-BE26-1407CCF1D215}"));
}

TEST(ServerGUIDNet, AMalformedTextRaisesTheConversionError) {
  // Each text breaks one rule: no braces, a Z among the hexadecimal digits, a hyphen in the wrong
  // place with the length still 38, and a text that is far too short.
  for (const char* text : {"76C45AD6-5F21-4783-8DF3-186A2EF137D3", "{76C45AD6-5F21-4783-8DF3-186A2EF137DZ}",
                           "{76C45AD6-5F21-4783-8DF3186A2EF137D3-}", "x"}) {
    // A new connection for each text, so nothing set by one round can affect the next.
    SDCOMConnection c;
    try {
      c.setServerGUIDNet(QString::fromLatin1(text));
      // Records the failure without leaving the loop, so the remaining texts are still tried.
      ADD_FAILURE() << text << " was accepted";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.message(),
                QStringLiteral("'%1' no es un identificador de clase (GUID) válido").arg(QLatin1String(text)));
    }
  }
}

}  // namespace
}  // namespace zentio::data::testing
