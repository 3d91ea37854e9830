/*
 * Builds the flags dialog on the stack and runs it modally, so it is destroyed on return.
 */
#include "data/forms/tdlgdigiflags_service.h"

#include "data/forms/tdlgdigiflags.h"
#include "dialogs/dialogs.h"

namespace zentio::data {

void showDigiflags(QWidget* owner, const QStringList& codes, SDCOMConnection* connection) {
  TDlgDigiflags dialog(owner, codes, connection);
  ui::dialogs().showModal(dialog);
}

}  // namespace zentio::data
