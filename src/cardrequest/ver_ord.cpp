/*
 * Rewrites the ordering of a dataset's SQL line by line; a repeated call with the same order finds
 * it in place and does not reopen the dataset.
 */
#include "cardrequest/ver_ord.h"

#include "data/sclientdataset.h"

namespace zentio::cardrequest {

void VerOrd(const QString& pStOrden, data::SClientDataSet& pQry) {
  static const QString kOrderBy = QStringLiteral("order by");
  data::StringList lines = pQry.sql();
  bool present = false;
  bool replaced = false;
  for (int i = 0; i < lines.count(); ++i) {
    const QString& line = lines[i];
    if (line.contains(pStOrden)) {
      present = true;
    } else if (const qsizetype at = line.indexOf(kOrderBy); at >= 0) {
      // Text before the old clause, such as a filter, stays.
      lines.setLine(i, line.left(at) + pStOrden);
      replaced = true;
    }
  }
  if (present) return;
  if (!replaced) lines.add(pStOrden);
  pQry.setSQL(lines);
  pQry.close();
  pQry.open();
}

}  // namespace zentio::cardrequest
