#pragma once

// The digital flags dialog of a form, opened modally through the dialogs service; the program's flag codes are
// read by data/program_digiflags.h.

#include "data/program_digiflags.h"

#include <QStringList>

class QWidget;

namespace zentio::data {

class SDCOMConnection;

// Shows TDlgDigiflags for the codes on the connection and frees it again.
void showDigiflags(QWidget* owner, const QStringList& codes, SDCOMConnection* connection);

}  // namespace zentio::data
