#pragma once

// What the writers ask of the screen: a file to save to, an information box and the waiting window. The
// widget side fills these slots with the dialogs service and the form's waiting window; unset, a writer asks for
// no file (nothing is exported) and shows nothing.

#include <QString>

#include <functional>
#include <optional>

namespace zentio::exporting {

struct SaveFileQuestion {
  QString caption;
  QString filter;  // the suite's form: "Description|*.ext|..."
  QString defaultExtension;
};

struct ExportPrompts {
  std::function<std::optional<QString>(const SaveFileQuestion&)> saveFile;
  std::function<void(const QString& text)> information;
  std::function<void(const QString& message)> showWaiting;
  std::function<void()> closeWaiting;
  // The hourglass while a plain file is written.
  std::function<void(bool busy)> hourglass;
};

}  // namespace zentio::exporting
