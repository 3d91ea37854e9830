// zentio-democards: the card-request screen worked without a display, for a machine that has none. It loads the
// module's screen as the shell does, logs in, lists the company's requests, and writes what personnel staff
// would see and print: screenshots of the grid and the record view, the request list, and the three card faces
// (front, back, portrait) as PDF files. The portrait card hands out card numbers to the requests that have none,
// exactly as printing it from the screen does.

#include "shell_options.h"

#include "cardrequest/tdtmnmvorel.h"
#include "cardrequest/tfrmnmimpca.h"
#include "cardrequest/tfrmnmvorel.h"
#include "module/module_lifecycle.h"
#include "qbe/tzsdbqbe.h"
#include "report/pdf_renderer.h"
#include "ui/services/guarded_application.h"
#include "ui/services/scripted_dialogs.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>
#include <exception>
#include <functional>

using namespace zentio;

namespace {

void settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

// Says which file was written, or which could not be.
void tell(bool written, const QString& file) {
  std::fprintf(written ? stdout : stderr, written ? "zentio-democards: %s\n" : "zentio-democards: cannot write %s\n",
               qPrintable(file));
}

bool screenshot(QWidget& form, const QString& file) {
  settle();
  const bool saved = form.grab().save(file, "PNG");
  tell(saved, file);
  return saved;
}

// Runs a print command of the screen with the layout that would go to the preview written to a PDF file instead.
bool printToPdf(cardrequest::TFrmNmVorel& form, const QString& file, const std::function<void()>& command) {
  bool written = false;
  const QString title = QString::fromUtf8(cardrequest::TFrmNmVorel::kCaption);
  form.showReport = [&](const QString&, const report::Document& document, bool) {
    written = report::writePdf(document, file, title);
  };
  // A list is written page by page as the run completes them.
  form.writeReport = [&](const QString&, const report::ReportRun& run, bool) {
    {
      report::PdfRenderer pdf(file, title);
      run(pdf);
      written = pdf.pageCount() > 0;
    }
    written = written && QFile::exists(file);
  };
  command();
  form.showReport = nullptr;
  form.writeReport = nullptr;
  tell(written, file);
  return written;
}

// One face through the print button, its face dialog answered with the face.
bool printFace(cardrequest::TFrmNmVorel& form, ui::ScriptedDialogs& dialogs, int face, const QString& file) {
  dialogs.answerModal([face](QDialog& dialog) {
    if (auto* item = dialog.findChild<QRadioButton*>(QStringLiteral("RdgCara_%1").arg(face))) item->click();
    if (auto* accept = dialog.findChild<QPushButton*>(QStringLiteral("BtnAceptar"))) accept->click();
  });
  return printToPdf(form, file, [&form] { form.BitBtnImprimirClick(); });
}

int work(cardrequest::TFrmNmVorel& form, const QString& out) {
  form.resize(1000, 700);
  form.show();
  settle();
  if (!form.started()) {
    std::fputs("zentio-democards: the screen did not start (see the error log)\n", stderr);
    return 1;
  }
  // The screen opens empty; an empty query by example lists every request of the company.
  form.DBQbe1->Zquery(QString());
  bool ok = screenshot(form, QDir(out).filePath(QStringLiteral("CNmVorel-grid.png")));
  form.SpeedButton1Click();
  ok = screenshot(form, QDir(out).filePath(QStringLiteral("CNmVorel-record.png"))) && ok;

  ui::ScopedScriptedDialogs scripted;
  ok = printToPdf(form, QDir(out).filePath(QStringLiteral("frxRNmVorel.pdf")), [&form] { form.BtnReporteClick(); }) &&
       ok;
  using Cara = cardrequest::TFrmNmImpCa::Cara;
  ok = printFace(form, *scripted, Cara::kAnverso, QDir(out).filePath(QStringLiteral("frxCarAnve.pdf"))) && ok;
  ok = printFace(form, *scripted, Cara::kReverso, QDir(out).filePath(QStringLiteral("frxReverso.pdf"))) && ok;
  ok = printFace(form, *scripted, Cara::kMedida, QDir(out).filePath(QStringLiteral("frxReport1.pdf"))) && ok;
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ui::GuardedApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zentio-democards"));

  QStringList arguments = QApplication::arguments().mid(1);
  QString out;
  const qsizetype at = arguments.indexOf(QStringLiteral("--out"));
  if (at >= 0 && at + 1 < arguments.size()) {
    out = arguments.at(at + 1);
    arguments.remove(at, 2);
  }
  shell::ShellOptions options;
  module::LoadValues values;
  try {
    if (out.isEmpty()) throw shell::OptionsError("--out DIR is needed: the folder the screenshots and PDF files go to");
    options = shell::parseShellOptions(arguments);
    values.protocol = options.protocol;
    values.identity = options.identity;
    values.computer = options.computer;
    values.user = options.user;
    values.password = shell::passwordFromOptions(options);
    values.permissions = options.permissions;
    values.presetFilter = options.presetFilter;
    values.versionDate = options.versionDate.isEmpty()
                             ? QStringLiteral(CNMVOREL_VERSION ";") + QDate::currentDate().toString(u"dd/MM/yyyy")
                             : options.versionDate;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zentio-democards: %s\nusage: zentio-democards --out DIR [zentio-shell options]\n",
                 error.what());
    return 2;
  }
  if (!QDir().mkpath(out)) {
    std::fprintf(stderr, "zentio-democards: cannot create %s\n", qPrintable(out));
    return 1;
  }
  // Errors go to a log beside the output instead of a window nobody can close.
  if (!qEnvironmentVariableIsSet("ZENTIO_ZQUERROR_LOG")) {
    qputenv("ZENTIO_ZQUERROR_LOG", QFile::encodeName(QDir(out).filePath(QStringLiteral("errors.log"))));
  }

  int status = 1;
  try {
    module::load(values);
    values.password.fill(QChar(u'\0'));
    auto* form = dynamic_cast<cardrequest::TFrmNmVorel*>(module::sizingForm());
    if (!form) throw std::runtime_error("the module has no card-request screen");
    status = work(*form, out);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zentio-democards: %s\n", error.what());
    status = 1;
  }
  module::unload();
  return status;
}
