#pragma once

// Reading the permission string: the company code digits, one user-type letter, nine "S"/"N" flags and any
// further text, which is ignored.

#include "framework/session_rights.h"

#include <QString>

namespace zentio::framework {

inline constexpr const char* kInvalidUserType = "Tipo de Usuario Invalido";

// Position of the type letter: the first "C"; without one the first "D"; without one the first "A"; -1 when the
// string has none of them.
int userTypePosition(const QString& permissions);

// The company, the type and the nine flags as the type shapes them: "C" takes all nine from the string, "D" has
// flags 1-5 on and 6-9 from the string, "A" only consults and prints and is the auditor. A flag missing from a
// short string counts as "N". Raises "Tipo de Usuario Invalido" when the string has no type letter.
SessionRights parsePermissionString(const QString& permissions);

// Without consult there is neither editing nor printing: flag 4 "N" turns flags 1 and 5 off.
void applyConsultRule(SessionRights& rights);

}  // namespace zentio::framework
