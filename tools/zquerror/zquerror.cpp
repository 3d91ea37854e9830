// The suite's error display: one message box per error, over the window of the screen that failed.

#include "zquerror.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

namespace {

QString textOf(const char16_t* text) {
  return text != nullptr ? QString::fromUtf16(text) : QString();
}

// One call is one line: quotes, backslashes and line breaks inside texts are escaped.
QString quoted(const QString& text) {
  QString result = QStringLiteral("\"");
  for (const QChar c : text) {
    switch (c.unicode()) {
      case u'"': result += QStringLiteral("\\\""); break;
      case u'\\': result += QStringLiteral("\\\\"); break;
      case u'\n': result += QStringLiteral("\\n"); break;
      case u'\r': result += QStringLiteral("\\r"); break;
      case u'\t': result += QStringLiteral("\\t"); break;
      default: result += c;
    }
  }
  return result + QLatin1Char('"');
}

// A conversion error is the user's typing, to be corrected; a call without an exception is a notice; resources,
// database and any other errors stop the operation.
QMessageBox::Icon iconFor(char16_t kind) {
  switch (kind) {
    case ZQUERROR_KIND_CONVERSION: return QMessageBox::Warning;
    case ZQUERROR_KIND_NONE: return QMessageBox::Information;
    default: return QMessageBox::Critical;
  }
}

QString describeCall(uintptr_t window, const QString& title, char16_t kind, const ZQuErrorException* exception,
                     int32_t reserved) {
  const QString kindText =
      QChar(kind).isPrint() ? QString(QChar(kind)) : QStringLiteral("\\u%1").arg(int(kind), 4, 16, QLatin1Char('0'));
  return QStringLiteral("PGnMostrarError window=%1 title=%2 kind=%3 class=%4 message=%5 reserved=%6")
      .arg(QString::number(quint64(window)), quoted(title), kindText,
           exception != nullptr ? quoted(textOf(exception->className)) : QStringLiteral("-"),
           exception != nullptr ? quoted(textOf(exception->message)) : QStringLiteral("-"), QString::number(reserved));
}

bool appendToLog(const QString& line) {
  const QString path = qEnvironmentVariable("ZENTIO_ZQUERROR_LOG");
  if (path.isEmpty()) return false;
  QFile log(path);
  if (log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
    log.write((line + QLatin1Char('\n')).toUtf8());
  } else {
    std::fprintf(stderr, "ZQuError: cannot write %s\n", qPrintable(path));
  }
  return true;
}

void showBox(uintptr_t window, const QString& title, char16_t kind, const QString& message) {
  // Without a widget application there is nobody to show a box to; the error still must not vanish.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(message));
    return;
  }
  QWidget* parent = window != 0 ? QWidget::find(WId(window)) : nullptr;
  QMessageBox box(iconFor(kind), title, message, QMessageBox::Ok, parent);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("Aceptar"));
  box.exec();
}

}  // namespace

extern "C" void PGnMostrarError(uintptr_t window, const char16_t* title, char16_t kind,
                                const ZQuErrorException* exception, int32_t reserved) {
  // Nothing may leave a C entry point by exception.
  try {
    const QString caption = textOf(title);
    if (appendToLog(describeCall(window, caption, kind, exception, reserved))) return;
    showBox(window, caption, kind, exception != nullptr ? textOf(exception->message) : QString());
  } catch (...) {
    std::fprintf(stderr, "ZQuError: the error could not be shown\n");
  }
}
