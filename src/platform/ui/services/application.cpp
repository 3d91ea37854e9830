/*
 * Provides process-wide user interface services: error display, hints, modal notifications, the
 * wait cursor and the date format. An error caught elsewhere enters through handleCurrentException
 * or directly through handleException, which picks between silence, the installed handler and a
 * dialog. Title and date format are not stored here but passed on to the dialogs service and the
 * shared format settings. Cursor calls are skipped when no GUI application exists.
 */
#include "ui/services/application.h"

#include "dialogs/dialogs.h"
#include "ui/services/qt_dialogs.h"
#include "util/delphi_format.h"
#include "util/exceptions.h"

#include <QApplication>
#include <QCursor>
#include <QtDebug>

#include <memory>
#include <optional>

namespace zentio::ui {

namespace {

// A program that links the widget side shows real dialogs unless a test installs others.
[[maybe_unused]] const bool kQtDialogsByDefault = [] {
  setDefaultDialogs([] { return std::make_unique<QtDialogs>(); });
  return true;
}();

bool isFormatLetter(QChar c) {
  const QChar lower = c.toLower();
  return lower == QLatin1Char('d') || lower == QLatin1Char('m') || lower == QLatin1Char('y');
}

// The first character of the format that is neither a date letter nor quoted text: "dd-mm-yyyy" gives "-".
std::optional<QChar> separatorOf(const QString& format) {
  // Null outside quoted text, otherwise the quote that must close it, so an apostrophe within
  // double quotes does not end them.
  QChar quote;
  for (const QChar c : format) {
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
      quote = c;
      continue;
    }
    // Spaces are passed over too, so "dd / mm" gives "/".
    if (!isFormatLetter(c) && !c.isSpace()) return c;
  }
  return std::nullopt;
}

bool hasGuiApplication() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

QString Application::title() const {
  return applicationTitle();
}

void Application::setTitle(const QString& title) {
  setApplicationTitle(title);
}

Application& Application::instance() {
  static Application application;
  return application;
}

QString exceptionMessage(const std::exception& error) {
  if (const auto* ours = dynamic_cast<const zentio::Exception*>(&error)) return ours->message();
  return QString::fromUtf8(error.what());
}

void Application::handleException(const std::exception& error) {
  // Tested before OnException, so an installed handler does not see an EAbort either.
  if (dynamic_cast<const EAbort*>(&error) != nullptr) return;
  if (OnException) {
    OnException(error);
    return;
  }
  dialogs().error(exceptionMessage(error));
}

void Application::handleCurrentException() noexcept {
  // The outer try catches what the handler itself throws; leaving this noexcept function would end
  // the program.
  try {
    try {
      // Rethrows the exception being handled to recover its type. With none active, this would
      // call std::terminate.
      throw;
    } catch (const std::exception& error) {
      handleException(error);
    } catch (...) {
      handleException(zentio::Exception(QStringLiteral("Error desconocido en la aplicación.")));
    }
  } catch (const std::exception& failure) {
    qWarning("the error handler failed: %s", failure.what());
  } catch (...) {
    qWarning("the error handler failed");
  }
}

void Application::showHint(const QString& hint) {
  if (OnHint) OnHint(hint);
}

void Application::modalStarted() {
  // The level changes before the notification, so modalLevel() reads 1 inside OnModalBegin and 0
  // inside OnModalEnd.
  ++modalLevel_;
  if (modalLevel_ == 1 && OnModalBegin) OnModalBegin();
}

void Application::modalFinished() {
  // An unmatched call is ignored; a negative level would keep the next dialog from counting as the
  // first.
  if (modalLevel_ == 0) return;
  --modalLevel_;
  if (modalLevel_ == 0 && OnModalEnd) OnModalEnd();
}

// Qt stacks override cursors, so they are popped until none is left. A BusyCursor still alive then
// restores on an empty stack, which does nothing.
void Application::resetCursor() {
  if (!hasGuiApplication()) return;
  while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
}

void Application::setShortDateFormat(const QString& format) {
  auto& settings = util::formatSettings();
  settings.shortDateFormat = format;
  // A format without a separator, such as "ddmmyyyy", leaves the previous date separator in place.
  if (const auto separator = separatorOf(format)) settings.dateSeparator = *separator;
}

QString Application::shortDateFormat() const {
  return util::formatSettings().shortDateFormat;
}

// set_ remembers whether a cursor was pushed, so the destructor pops only in that case.
BusyCursor::BusyCursor() : set_(hasGuiApplication()) {
  if (set_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor() {
  if (set_) QGuiApplication::restoreOverrideCursor();
}

}  // namespace zentio::ui
