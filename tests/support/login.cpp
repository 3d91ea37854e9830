/*
 * Packs a Login into the three ProgramLogin arguments: an array of eight values, an empty answer
 * and an empty message.
 */
#include "login.h"

namespace zentio::support {

std::vector<db::Variant> programLoginArgs(const Login& login) {
  return {db::Variant::arrayOf({QStringLiteral("SHELL"), login.user, login.password, login.type, login.company,
                                login.program, QStringLiteral("127.0.0.1"), login.protocol}),
          db::Variant(), QString()};
}

}  // namespace zentio::support
