#pragma once

// The digital flags a program declares (GN_DDIGI), read on a form's scratch dataset. The dialog that shows their
// values is on the forms' side (data/forms/tdlgdigiflags_service.h).

#include <QString>
#include <QStringList>

namespace zentio::data {

class SClientDataSet;

// The program's flag codes, trimmed and upper-cased, read on the scratch dataset (whose connection and
// provider the form has set). The scratch dataset is closed and its statement cleared afterwards, also when
// the statement fails; the error then goes on to the caller.
QStringList programDigiflags(SClientDataSet& cdsTemporal, const QString& programName);

}  // namespace zentio::data
