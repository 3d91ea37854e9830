#pragma once

// The arguments of ProgramLogin as the shell sends them: the login array, then the answer and the message the
// server fills.

#include "db/variant.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace zentio::support {

struct Login {
  QString user;
  QString password;
  QString type = QStringLiteral("C");  // the user's kind: C(lient), D(irector)...
  std::int16_t company = 1;
  QString program = QStringLiteral("ZNmVorel");
  QString protocol = QStringLiteral("DCOM");
};

std::vector<db::Variant> programLoginArgs(const Login& login);

}  // namespace zentio::support
