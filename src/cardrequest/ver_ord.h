#pragma once

// VerOrd: gives a remote dataset's statement the order a report needs while keeping the filters the user set.

#include <QString>

namespace zentio::data {
class SClientDataSet;
}

namespace zentio::cardrequest {

// Walks the statement's lines: a line holding `pStOrden` means the order is already there; otherwise a line
// holding "order by" (exactly so, lower case) is cut before it and gets `pStOrden` instead; with neither,
// `pStOrden` becomes the last line. Unless the order was already there, the dataset is closed and opened again.
void VerOrd(const QString& pStOrden, data::SClientDataSet& pQry);

}  // namespace zentio::cardrequest
