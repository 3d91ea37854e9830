/*
 * Tries the configured word processor, then the desktop's opener with a file URL; the first
 * success returns, so the error message appears after both have failed.
 */
#include "merge/ui/word_processor.h"

#include "dialogs/dialogs.h"
#include "ui/services/external_programs.h"

#include <QFileInfo>
#include <QUrl>

namespace zentio::merge {

void openWordProcessor(const QString& document) {
  const QString path = QFileInfo(document).absoluteFilePath();
  if (ui::ExternalPrograms::start(QStringLiteral("winword.exe"), {path})) return;
  if (ui::ExternalPrograms::openUrlHook()(QUrl::fromLocalFile(path).toString())) return;
  ui::dialogs().message({QString::fromUtf8(kWordMissing), QString(), ui::MessageIcon::Error, {ui::Button::Ok}});
}

}  // namespace zentio::merge
