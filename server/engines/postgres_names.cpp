/*
 * Checks a role name against one anchored pattern, built once and reused by later calls.
 */
#include "engines/postgres_names.h"

#include <QRegularExpression>

namespace zentio::server {

bool isValidRoleName(const QString& name) {
  static const QRegularExpression pattern(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
  return pattern.match(name).hasMatch();
}

}  // namespace zentio::server
