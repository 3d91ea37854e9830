/*
 * Gives sheet limits by version and converts column numbers to letters.
 */
#include "export/excel_limits.h"

#include "util/exceptions.h"

namespace zentio::exporting {

ExcelLimits limitsForVersion(int version) {
  if (version <= 11) return {65536, 256, version == 9 ? 99999 : 910};
  return {1048576, 16384, 99999};
}

QString columnLetters(int column, int maxColumns) {
  if (column > maxColumns) {
    throw Exception(QStringLiteral("El número máximo de columnas (%1) ha sido alcanzado.").arg(maxColumns));
  }
  QString letters;
  // Letters have no zero digit, hence n - 1: 702 gives Z, leaves 26, gives Z again: "ZZ".
  for (int n = column; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
  return letters;
}

}  // namespace zentio::exporting
