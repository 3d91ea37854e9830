#pragma once

// The in-process server of the server's own tests, seen through the module's connection: a connection of the
// card form to it, logged in as a user of company 1 with the rights the test asks for.

#include "support/login.h"
#include "support/ports.h"
#include "support/server_fixture.h"

#include "data/sdcomconnection.h"
#include "rpc/app_server.h"

#include <memory>

namespace zentio::data::testing {

using ::zentio::support::freeLoopbackPort;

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
    std::vector<db::Variant> args = support::programLoginArgs({.user = user, .password = password_});
    c->call(QStringLiteral("ProgramLogin"), args);
    EXPECT_TRUE(args[1].isArray() && !args[1].at(4).toBool()) << args[2].toString().toStdString();
    return c;
  }
};

}  // namespace zentio::data::testing
