// The suite's note printer: the notes of the notes form, printed on a printer the user chooses or written to a PDF
// file the user names. It lives outside the module and cannot reach the module's dialogs service, so it asks with
// Qt's own dialogs.

#include "zqunota.h"

#include "note_sheet.h"

#include "db/client_dataset.h"
#include "report/pdf_renderer.h"
#include "report/ui/printer_renderer.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QWidget>

#include <cstdio>
#include <exception>

namespace {

using zentio::report::Document;

// Expects zero-terminated UTF-16; a null pointer becomes an empty string, so callers may leave out
// a text.
QString textOf(const char16_t* text) {
  return text != nullptr ? QString::fromUtf16(text) : QString();
}

void reportFailure(const QString& what) {
  std::fprintf(stderr, "ZQuNota: %s\n", qPrintable(what));
}

// The failure is written to standard error here, and the result lets the interactive path add a
// message box while the unattended one goes without.
bool writeTo(const Document& document, const QString& path, const QString& title) {
  if (zentio::report::writePdf(document, path, title)) return true;
  reportFailure(QStringLiteral("cannot write %1").arg(path));
  return false;
}

enum class Output { Printer, Pdf, None };

// Both output buttons have the accept role, so the choice is told by comparing the clicked button
// and not by a result code. Cancelling, or closing the box with Escape, matches neither and gives
// None.
Output askOutput(QWidget* parent, const QString& title) {
  QMessageBox box(QMessageBox::Question, title, QStringLiteral("Imprimir la nota en:"), QMessageBox::NoButton, parent);
  QPushButton* printer = box.addButton(QStringLiteral("Impresora"), QMessageBox::AcceptRole);
  QPushButton* pdf = box.addButton(QStringLiteral("Archivo PDF"), QMessageBox::AcceptRole);
  box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
  box.exec();
  if (box.clickedButton() == printer) return Output::Printer;
  if (box.clickedButton() == pdf) return Output::Pdf;
  return Output::None;
}

void printOnChosenPrinter(QWidget* parent, const Document& document, const QString& title) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  QPrintDialog dialog(&printer, parent);
  dialog.setWindowTitle(title);
  // Set before the dialog opens, so that the page range it offers matches the laid-out document.
  dialog.setMinMax(1, document.pageCount());
  if (dialog.exec() != QDialog::Accepted) return;
  const bool range = printer.printRange() == QPrinter::PageRange;
  // The dialog's page numbers are used just when the user chose a range: pages 2 to 3 pass 2 and
  // 3, any other choice passes 1 and 0.
  if (!zentio::report::printDocument(document, printer, range ? printer.fromPage() : 1, range ? printer.toPage() : 0)) {
    QMessageBox::warning(parent, title, QStringLiteral("No se pudo imprimir en %1").arg(printer.printerName()));
  }
}

void writeToChosenFile(QWidget* parent, const Document& document, const QString& title) {
  const QString path = QFileDialog::getSaveFileName(parent, title, QString(), QStringLiteral("PDF (*.pdf)"));
  // An empty path means the user cancelled the dialog, which is not reported as a failure.
  if (path.isEmpty()) return;
  if (!writeTo(document, path, title)) {
    QMessageBox::warning(parent, title, QStringLiteral("No se pudo escribir %1").arg(path));
  }
}

// Checks the output file variable first, so with it set the notes are written without any dialog
// and without needing a widget application. Otherwise the user is asked.
void print(unsigned long long window, zentio::db::Provider& provider, const zentio::zqunota::NoteSelection& selection) {
  const QString title = zentio::zqunota::sheetTitle(selection);
  const QString testFile = qEnvironmentVariable("ZENTIO_ZQUNOTA_PDF");
  if (!testFile.isEmpty()) {
    writeTo(zentio::zqunota::layoutNotes(provider, selection), testFile, title);
    return;
  }
  // Without a widget application there is nobody to ask for a printer or a file.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    reportFailure(QStringLiteral("no application to show the printer dialog"));
    return;
  }
  // QWidget::find knows the windows of this process; for another handle it returns null and the
  // dialogs open without a parent.
  QWidget* parent = window != 0 ? QWidget::find(WId(window)) : nullptr;
  // Laid out before asking, so a database error comes up before the user has chosen anything, and
  // both outputs use the same document.
  const Document document = zentio::zqunota::layoutNotes(provider, selection);
  switch (askOutput(parent, title)) {
    case Output::Printer: printOnChosenPrinter(parent, document, title); break;
    case Output::Pdf: writeToChosenFile(parent, document, title); break;
    case Output::None: break;
  }
}

}  // namespace

// The server arrives as an untyped pointer and must point to a zentio::db::Provider, which the
// cast cannot check. It is borrowed for the length of the call and not freed here. The function
// returns nothing, so the caller does not learn of a failure.
extern "C" void PImprimirNota(unsigned long long window, void* remoteServer, const char16_t* user, const char16_t* form,
                              const char16_t* field, const char16_t* value, const char16_t* /*alias*/,
                              const char16_t* statement) {
  // Nothing may leave a C entry point by exception.
  try {
    if (remoteServer == nullptr) {
      reportFailure(QStringLiteral("the notes have no server"));
      return;
    }
    // The braces fill NoteSelection by position (user, form, field, value, statement), all of them
    // strings, so reordering its members would swap values without a compile error.
    print(window, *static_cast<zentio::db::Provider*>(remoteServer),
          {textOf(user), textOf(form), textOf(field), textOf(value), textOf(statement)});
  } catch (const std::exception& e) {
    // Errors from the query or the layout end here and go to standard error, not to a message box.
    reportFailure(QString::fromUtf8(e.what()));
  } catch (...) {
    reportFailure(QStringLiteral("the note could not be printed"));
  }
}
