// zentio-shell: the suite's shell for one module. It loads libCNmVorel.so with the user's session, shows the
// module's window as its client area, and unloads the module when the window closes.

#include "shell_application.h"
#include "shell_options.h"
#include "shell_window.h"
#include "terminal_password.h"

#include <QApplication>
#include <QDate>
#include <QInputDialog>
#include <QPixmap>

#include <cstdio>
#include <cstring>

using namespace zentio::shell;

namespace {

QString defaultVersionDate() {
  return QStringLiteral(CNMVOREL_VERSION ";") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

QString askPassword(const ShellOptions& options, const QString& user) {
  bool asked = false;
  QString password = askPasswordOnTerminal(asked);
  if (asked || options.offscreen || !options.screenshot.isEmpty()) return password;
  return QInputDialog::getText(nullptr, QStringLiteral("Zentio"), QStringLiteral("Contraseña de %1:").arg(user),
                               QLineEdit::Password);
}

int writeScreenshot(ShellWindow& window, const QString& file) {
  window.open();
  // Let the layout place the module's window and the module take its size before the picture is taken.
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
  const bool saved = window.grab().save(file, "PNG");
  window.close();
  if (!saved) {
    std::fprintf(stderr, "zentio-shell: cannot write the screenshot %s\n", qPrintable(file));
    return 1;
  }
  std::fprintf(stdout, "zentio-shell: screenshot written to %s\n", qPrintable(file));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The platform is chosen before the application object exists.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--offscreen") == 0) qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // The module library outlives the application object: the libraries the module brought in (Qt Network among
  // them) registered clean-ups that run when the application object goes, and they must still be loaded then.
  ModuleLibrary module;
  ShellApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zentio-shell"));

  ShellOptions options;
  SessionValues values;
  try {
    options = parseShellOptions(QApplication::arguments().mid(1));
    if (options.help) {
      std::fputs(qPrintable(shellUsage()), stdout);
      return 0;
    }
    values = {options.protocol,
              options.identity,
              options.computer,
              options.user,
              QString(),
              options.permissions,
              options.presetFilter,
              options.versionDate.isEmpty() ? defaultVersionDate() : options.versionDate};
    values.password = options.passwordFile.isEmpty() && options.passwordEnv.isEmpty()
                          ? askPassword(options, options.user)
                          : passwordFromOptions(options);
  } catch (const OptionsError& error) {
    std::fprintf(stderr, "zentio-shell: %s\n%s", error.what(), qPrintable(shellUsage()));
    return 2;
  }

  ShellWindow window(module);
  window.resize(1000, 700);
  try {
    module.open(options.modulePath);
    window.loadModule(values);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zentio-shell: %s\n", error.what());
    return 1;
  }
  // The module has its own copy; the shell's goes.
  values.password.fill(QChar(u'\0'));

  if (!options.screenshot.isEmpty()) return writeScreenshot(window, options.screenshot);
  window.open();
  return QApplication::exec();
}
