#pragma once

// The suite's regional setting: the language and formats the session speaks. The environment variable
// ZENTIO_LOCALE names it ("es_CO", "es_PE"...); without it the suite is Colombian Spanish. Applying it makes the
// locale Qt's default (calendars, spin boxes), loads Qt's own translations for its language (the file, print, page
// set-up and colour dialogs) and sets the process-wide number and date formats ("." thousands, "," decimals and
// dd/mm/yyyy in Colombia).

#include <QLocale>

namespace zentio::ui {

// The locale the suite setting names; Colombian Spanish when it is not set or names no language Qt knows.
QLocale suiteLocale();

// Applies the suite's locale to the running application. Qt's translations are installed once per application;
// a later call only sets the formats again. Answers whether Qt's translations for the language were found.
bool applyRegionalSettings();
// Takes Qt's translations out of the application again (the module is unloaded from a host that goes on).
void releaseRegionalSettings();

}  // namespace zentio::ui
