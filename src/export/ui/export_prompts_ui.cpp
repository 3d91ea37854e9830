/*
 * Binds the prompts an export writer uses to the dialogs service and the application cursor, so
 * that the writer needs no widget code of its own. The waiting window's two callbacks are passed
 * through as received, so they stay empty if the host gave none.
 */
#include "export/ui/export_prompts_ui.h"

#include "dialogs/dialogs.h"
#include "ui/services/application.h"

#include <QApplication>
#include <QCursor>

namespace zentio::exporting {

ExportPrompts dialogPrompts(const ExportPrompts& waiting) {
  ExportPrompts prompts;
  prompts.saveFile = [](const SaveFileQuestion& question) -> std::optional<QString> {
    ui::FileRequest request;
    request.caption = question.caption;
    request.filter = question.filter;
    request.defaultExtension = question.defaultExtension;
    std::optional<QString> chosen = ui::dialogs().saveFile(request);
    // The save dialog adds the default extension to a name typed without one.
    if (chosen && !chosen->isEmpty() && !question.defaultExtension.isEmpty() && !chosen->contains(QLatin1Char('.'))) {
      *chosen += QLatin1Char('.') + question.defaultExtension;
    }
    return chosen;
  };
  prompts.information = [](const QString& text) {
    ui::dialogs().message({text, QString(), ui::MessageIcon::Information, {ui::Button::Ok}});
  };
  prompts.showWaiting = waiting.showWaiting;
  prompts.closeWaiting = waiting.closeWaiting;
  prompts.hourglass = [](bool busy) {
    // A process without a QApplication, such as a console run, has no cursor to change.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (busy) {
      // Qt stacks override cursors, so each call with true needs exactly one with false.
      QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
      QApplication::restoreOverrideCursor();
    }
  };
  return prompts;
}

}  // namespace zentio::exporting
