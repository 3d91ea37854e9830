#pragma once

// The digital flags a form works with: the list of flag codes a program declares (GN_DDIGI), read on the form's
// scratch dataset, and the dialog that shows their values, opened modally through the dialogs service.

#include <QString>
#include <QStringList>

class QWidget;

namespace zentio::data {

class SClientDataSet;
class SDCOMConnection;

// The program's flag codes, trimmed and upper-cased, read on the scratch dataset (whose connection and
// provider the form has set). The scratch dataset is closed and its statement cleared afterwards, also when
// the statement fails; the error then goes on to the caller.
QStringList programDigiflags(SClientDataSet& cdsTemporal, const QString& programName);

// Shows TDlgDigiflags for the codes on the connection and frees it again.
void showDigiflags(QWidget* owner, const QStringList& codes, SDCOMConnection* connection);

}  // namespace zentio::data
