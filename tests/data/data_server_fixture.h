#pragma once

// The in-process server of the server's own tests, seen through the module's connection: a connection of the
// card form to it, logged in as a user of company 1 with the rights the test asks for.

#include "server/rpc/server_fixture.h"

#include "data/sdcomconnection.h"
#include "rpc/app_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace zentio::data::testing {

class DataServerTest : public server::testing::ServerFixture {
 protected:
  // The card form's connection, pointed at the test server.
  std::unique_ptr<SDCOMConnection> connection() {
    auto c = std::make_unique<SDCOMConnection>();
    c->setComputerName(target());
    c->setServerGUID(QString::fromLatin1(server::kServerClassId));
    c->setServerName(QString::fromLatin1(server::kServerProgId));
    return c;
  }

  // A connection whose session has logged in with ProgramLogin.
  std::unique_ptr<SDCOMConnection> loggedIn(const QString& user, const QString& rights) {
    makeUser(user, QStringLiteral("C"), rights);
    auto c = connection();
    std::vector<db::Variant> args{
        db::Variant::arrayOf({QStringLiteral("SHELL"), user, password_, QStringLiteral("C"), std::int16_t{1},
                              QStringLiteral("ZNmVorel"), QStringLiteral("127.0.0.1"), QStringLiteral("DCOM")}),
        db::Variant(), QString()};
    c->call(QStringLiteral("ProgramLogin"), args);
    EXPECT_TRUE(args[1].isArray() && !args[1].at(4).toBool()) << args[2].toString().toStdString();
    return c;
  }
};

// A loopback port nobody listens on: bound and released again.
inline int closedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return ntohs(address.sin_port);
}

}  // namespace zentio::data::testing
