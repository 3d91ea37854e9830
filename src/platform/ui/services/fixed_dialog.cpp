/*
 * Fixes a dialog's size through its window flags and its layout.
 */
#include "ui/services/fixed_dialog.h"

#include <QDialog>
#include <QLayout>

namespace zentio::ui {

void makeFixedDialog(QDialog& dialog) {
  dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                        Qt::WindowCloseButtonHint);
  dialog.setSizeGripEnabled(false);
  // The layout must be set before the call; without one no size constraint applies.
  if (QLayout* layout = dialog.layout()) layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace zentio::ui
