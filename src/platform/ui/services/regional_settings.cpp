/*
 * Chooses one locale from the environment or the built-in default and spreads it to Qt's default
 * locale, the process-wide formats and Qt's translator. The installed translator is shared state,
 * so applying again can reuse or replace it and releasing can remove it.
 */
#include "ui/services/regional_settings.h"

#include "util/delphi_format.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace zentio::ui {

namespace {

constexpr const char* kSettingVariable = "ZENTIO_LOCALE";

// Qt's catalogue "qt_<language>" gathers the translations of every Qt module the program uses.
QPointer<QTranslator>& installedTranslator() {
  // The application owns the translator as its parent; the QPointer turns null if the application
  // deletes it first.
  static QPointer<QTranslator> translator;
  return translator;
}

bool installQtTranslations(const QLocale& locale) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return false;
  QPointer<QTranslator>& installed = installedTranslator();
  if (installed && installed->parent() == app && installed->language() == QLocale::languageToCode(locale.language()))
    return true;
  // The new catalogue is loaded before the old one is removed, so a failed load leaves the earlier
  // translator installed.
  auto* translator = new QTranslator(app);
  if (!translator->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  if (installed) {
    QCoreApplication::removeTranslator(installed);
    delete installed.data();
  }
  QCoreApplication::installTranslator(translator);
  installed = translator;
  return true;
}

}  // namespace

QLocale suiteLocale() {
  const QString name = qEnvironmentVariable(kSettingVariable).trimmed();
  if (!name.isEmpty()) {
    const QLocale locale(name);
    // QLocale turns a name it does not know into the C locale, which is why C falls back to the
    // default.
    if (locale.language() != QLocale::C) return locale;
  }
  return QLocale(QLocale::Spanish, QLocale::Colombia);
}

bool applyRegionalSettings() {
  const QLocale locale = suiteLocale();
  QLocale::setDefault(locale);
  util::formatSettings() = util::regionalFormatSettings(locale);
  return installQtTranslations(locale);
}

// Deleting the translator nulls the shared pointer, so a second call does nothing.
void releaseRegionalSettings() {
  QPointer<QTranslator>& installed = installedTranslator();
  if (!installed) return;
  QCoreApplication::removeTranslator(installed);
  delete installed.data();
}

}  // namespace zentio::ui
