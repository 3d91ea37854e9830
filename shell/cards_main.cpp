// zentio-cards: the cards of a company's requests printed to one PDF without the screen (cards_batch.h).

#include "cards_batch.h"
#include "shell_options.h"

#include "ui/services/guarded_application.h"
#include "ui/services/regional_settings.h"
#include "util/exceptions.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

using namespace zentio;

// Runs in two stages with separate exit statuses: options or a password that cannot be obtained
// end with 2 and the usage text, a failure of the run itself with 1, a completed run with 0.
int main(int argc, char** argv) {
  // Qt picks its platform plugin while the application object is constructed, so this has to come
  // before it.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::GuardedApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zentio-cards"));
  shell::CardsBatchOptions options;
  QString password;
  try {
    options = shell::parseCardsBatchOptions(QApplication::arguments());
    if (!options.passwordFile.isEmpty()) {
      password = shell::readPasswordFile(options.passwordFile);
    } else {
      const QByteArray name = options.passwordEnv.toUtf8();
      if (!qEnvironmentVariableIsSet(name.constData())) {
        throw shell::OptionsError("the environment variable named by --password-env is not set");
      }
      password = qEnvironmentVariable(name.constData());
      // The value is already copied into password; removing the variable keeps child processes
      // started later from inheriting it.
      qunsetenv(name.constData());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentio-cards: %s\n%s", e.what(), qPrintable(shell::cardsBatchUsage()));
    return 2;
  }
  try {
    ui::applyRegionalSettings();
    const shell::CardsBatchResult result = shell::runCardsBatch(options, password, stderr);
    if (!options.quiet) {
      std::fprintf(stderr, "zentio-cards: %d carnés en %s, %d numerados\n", result.cards, qPrintable(options.out),
                   result.numbered);
    }
  } catch (const Exception& e) {
    // Exception is itself a std::exception, so its handler has to precede the general one for
    // message() to be used.
    std::fprintf(stderr, "zentio-cards: %s\n", qPrintable(e.message()));
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zentio-cards: %s\n", e.what());
    return 1;
  }
  return 0;
}
