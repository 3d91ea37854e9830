#pragma once

// The rights of the session user on this program, as the session start derives them from the permission string:
// each of the five stored rights is "S" or "N". They are module-wide (one master form per module): the dataset
// hooks, the grid keys and the group operations read them. Until the session start fills them nothing is allowed.

#include <QString>

namespace zentio::framework {

struct MasterFormRights {
  QString edit = QStringLiteral("N");
  QString insert = QStringLiteral("N");
  QString deleteRecords = QStringLiteral("N");
  QString consult = QStringLiteral("N");
  QString print = QStringLiteral("N");
  bool auditor = false;

  static bool allows(const QString& flag) { return flag != QLatin1String("N"); }
};

MasterFormRights& masterFormRights();

}  // namespace zentio::framework
