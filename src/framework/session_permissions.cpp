/*
 * Turns the permission string into rights: it finds the type letter, reads the flags by their
 * distance from it, then lets the type override them. The consult rule is a separate step, so
 * freshly parsed rights can have edit on with consult off.
 */
#include "framework/session_permissions.h"

#include "util/exceptions.h"

namespace zentio::framework {

namespace {

constexpr int kFlagCount = 9;

// Flag k (1 to 9) after the type letter at p; anything but "S", or nothing, is "N".
bool flagAt(const QString& permissions, int typePosition, int k) {
  const int at = typePosition + k;
  return at < permissions.size() && permissions.at(at) == QLatin1Char('S');
}

}  // namespace

int userTypePosition(const QString& permissions) {
  // The letter's rank beats its position: in "12AC" the C at 3 wins over the A at 2.
  for (const char letter : {'C', 'D', 'A'}) {
    const int at = static_cast<int>(permissions.indexOf(QLatin1Char(letter)));
    if (at >= 0) return at;
  }
  return -1;
}

SessionRights parsePermissionString(const QString& permissions) {
  const int p = userTypePosition(permissions);
  if (p < 0) throw Exception(QString::fromLatin1(kInvalidUserType));

  bool flags[kFlagCount];
  // For "12CSN" p is 2: flag 1 reads index 3, "S"; flag 3 would read index 5, past the end, and is
  // off.
  for (int k = 1; k <= kFlagCount; ++k) flags[k - 1] = flagAt(permissions, p, k);

  SessionRights rights;
  rights.companyCode = permissions.left(p);
  rights.userType = permissions.mid(p, 1);
  if (rights.userType == QLatin1String("D")) {
    for (int k = 0; k < 5; ++k) flags[k] = true;
  } else if (rights.userType == QLatin1String("A")) {
    for (bool& flag : flags) flag = false;
    flags[3] = true;
    flags[4] = true;
    rights.auditor = true;
  }
  rights.edit = flags[0];
  rights.insert = flags[1];
  rights.deleteRecords = flags[2];
  rights.consult = flags[3];
  rights.print = flags[4];
  rights.groupUpdateRecord = flags[5];
  rights.groupUpdateGeneral = flags[6];
  rights.groupDeleteRecord = flags[7];
  rights.groupDeleteGeneral = flags[8];
  return rights;
}

void applyConsultRule(SessionRights& rights) {
  // Insert and delete keep their values.
  if (rights.consult) return;
  rights.edit = false;
  rights.print = false;
}

}  // namespace zentio::framework
