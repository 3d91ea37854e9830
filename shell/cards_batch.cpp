/*
 * Prints cards from the command line without a screen. The options are parsed first; then
 * runCardsBatch() logs in, opens the selected requests, renders one face of the cards to a PDF
 * and, for the medida face, numbers the requests. BatchCardForm stands in for the screen that the
 * data module expects, and both printing and numbering walk the module's one query, QryNmVorel.
 * The order matters: the logo must be loaded before rendering, and numbers are given only once the
 * PDF is in place. Bad options end in OptionsError, and refusals and server failures in
 * exceptions.
 */
#include "cards_batch.h"

#include "shell_options.h"

#include "cardrequest/cardformservices.h"
#include "cardrequest/layouts/frx_car_anve.h"
#include "cardrequest/layouts/frx_report1.h"
#include "cardrequest/layouts/frx_reverso.h"
#include "cardrequest/photopicture.h"
#include "cardrequest/tdtmnmvorel.h"
#include "data/ancestor_services.h"
#include "data/sdcomconnection.h"
#include "framework/session_login.h"
#include "framework/session_permissions.h"
#include "report/card_sheets.h"
#include "report/pdf_renderer.h"
#include "ui/services/application.h"
#include "util/exceptions.h"
#include "util/ini_file.h"
#include "util/scope_exit.h"
#include "wire/server_identity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <unistd.h>

#include <cstdio>
#include <memory>

namespace zentio::shell {

namespace {

using cardrequest::TDtmNmVorel;
using Face = CardsBatchOptions::Face;

// Sent with the login, so the permission string that comes back is the one for this program.
const QString kProgram = QStringLiteral("ZNmVorel");

// What the data module asks of its screen; the batch has no controls.
class BatchCardForm : public cardrequest::CardFormServices {
 public:
  QString CodiUsua() const override { return user; }
  void HabilitarCampos(int) override {}
  // Follows the query's current record: "E" gives 0, "X" gives 1, and any other value, or a query
  // that is missing or closed, gives -1.
  int DBRgrTipRegiItemIndex() const override {
    const QString tipRegi =
        requests && requests->active() ? requests->fieldByName(QStringLiteral("TIP_REGI")).asString() : QString();
    return tipRegi == QLatin1String("E") ? 0 : tipRegi == QLatin1String("X") ? 1 : -1;
  }
  cardrequest::PhotoPicture& Foto() override { return foto; }
  bool photoFileMode() const override { return false; }
  data::SDCOMConnection& connection() override { return dcom; }
  db::DataSet* companyRecord() override { return nullptr; }
  db::DataSetState dtsFrmState() const override { return requests ? requests->state() : db::DataSetState::Inactive; }

  QString user;
  cardrequest::PhotoPicture foto;
  data::SDCOMConnection dcom;
  // Not owned. It is null during the login and points to the data module's query afterwards, which
  // is why the methods above test it.
  db::DataSet* requests = nullptr;
};

// Moves i onto the value, so the caller's loop does not read it again as an option. The next
// argument is taken whatever it looks like, even if it starts with dashes.
QString optionValue(const QStringList& arguments, qsizetype& i) {
  if (i + 1 >= arguments.size()) throw OptionsError(("missing value after " + arguments[i]).toStdString());
  return arguments[++i];
}

// A date that does not exist, such as 2024-02-30, is refused just like a wrong format.
QDate dateValue(const QString& text, const char* option) {
  const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid()) throw OptionsError(std::string(option) + " takes a date as yyyy-mm-dd");
  return date;
}

// Commas, semicolons and white space separate in any mixture, so "12, 15;;20" adds 12, 15 and 20.
// Numbers are appended, so --ids and --ids-file can be combined. One bad part stops the run.
void addIdentifications(std::vector<qint64>& into, const QString& text) {
  for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,;\\s]+")), Qt::SkipEmptyParts)) {
    bool ok = false;
    const qint64 id = part.toLongLong(&ok);
    if (!ok || id <= 0) throw OptionsError(("not an identification number: " + part).toStdString());
    into.push_back(id);
  }
}

// Logs in as the user of the card program in the company; the answer's permission string gives the rights.
framework::SessionRights logIn(BatchCardForm& form, const CardsBatchOptions& options, const QString& password) {
  form.dcom.setComputerName(options.server);
  form.dcom.setServerGUID(QString::fromLatin1(server::kServerClassId));
  form.dcom.setServerName(QString::fromLatin1(server::kServerProgId));
  form.dcom.open();
  // The first argument holds the inputs, whose order is fixed by position. The server fills the
  // other two: the answer in args[1] and a message in args[2].
  std::vector<db::Variant> args{
      db::Variant::arrayOf({db::Variant(QStringLiteral("zentio-cards")), db::Variant(options.user),
                            db::Variant(password), db::Variant(QStringLiteral("C")),
                            db::Variant(static_cast<std::int32_t>(options.company)), db::Variant(kProgram),
                            db::Variant(QStringLiteral("127.0.0.1")), db::Variant(QStringLiteral("DCOM"))}),
      db::Variant(), db::Variant(QString())};
  form.dcom.call(QStringLiteral("ProgramLogin"), args);
  const framework::LoginAnswer answer = framework::readLoginAnswer(args[1]);
  // An answer that is not an array counts as a refusal too. The message inside the answer is
  // preferred, and args[2] serves when that one is empty.
  if (!args[1].isArray() || answer.denied) {
    const QString message = answer.message.isEmpty() ? args[2].toDisplayString() : answer.message;
    throw Exception(QString::fromUtf8(framework::kLoginErrorPrefix) + message);
  }
  framework::SessionRights rights = framework::parsePermissionString(answer.permissionString);
  framework::applyConsultRule(rights);
  // The company is assigned only after the login was accepted, and before any request is queried.
  std::vector<db::Variant> company{db::Variant::arrayOf({db::Variant(options.company)})};
  form.dcom.call(QStringLiteral("AsignaEmpresa"), company);
  // Upper case whatever the command line says; this is the code CodiUsua() hands to the data
  // module.
  form.user = options.user.toUpper();
  return rights;
}

// The requests as the screen's filters select them, in the order they were made.
void openRequests(TDtmNmVorel& dm, const CardsBatchOptions& options) {
  // Works on a copy of the query's own SQL, which must not yet have a WHERE or ORDER BY, since
  // both are appended here. Only numbers are written into the text; dates travel as parameters.
  data::StringList lines = dm.QryNmVorel.sql();
  lines.add(QStringLiteral("WHERE COD_EMPR = %1").arg(options.company));
  if (options.pending) lines.add(QStringLiteral("AND NRO_CARN IS NULL"));
  if (options.from) lines.add(QStringLiteral("AND ACT_HORA >= :PDT_ACT_HORA_INIC"));
  // A strict upper bound at the following midnight: --to 2024-03-31 binds 2024-04-01 00:00, so a
  // request stamped 23:59:59 on the 31st is still included.
  if (options.to) lines.add(QStringLiteral("AND ACT_HORA < :PDT_ACT_HORA_FINA"));
  if (!options.identifications.empty()) {
    QStringList ids;
    ids.reserve(static_cast<qsizetype>(options.identifications.size()));
    for (const qint64 id : options.identifications) ids << QString::number(id);
    lines.add(QStringLiteral("AND COD_EMPL IN (%1)").arg(ids.join(QLatin1Char(','))));
  }
  lines.add(QStringLiteral("ORDER BY RMT_SOLI"));
  dm.QryNmVorel.setSQL(lines);
  // The parameters exist only once the new SQL is set, and the same conditions as above guard
  // them, so none is set that the text lacks.
  if (options.from) {
    dm.QryNmVorel.paramByName(QStringLiteral("PDT_ACT_HORA_INIC")).setAsDateTime(QDateTime(*options.from, QTime(0, 0)));
  }
  if (options.to) {
    // The end date is included whole.
    dm.QryNmVorel.paramByName(QStringLiteral("PDT_ACT_HORA_FINA"))
        .setAsDateTime(QDateTime(options.to->addDays(1), QTime(0, 0)));
  }
  dm.QryNmVorel.open();
}

// Returns the remote status. The callers that check it take 0 as success and otherwise report the
// reason left in error.
int remote(BatchCardForm& form, const char* function, const db::Variant& inputs, db::Variant& outputs, QString& error) {
  return data::AncestorServices::ExecRemoteFunctionTS(&form.dcom, QString::fromLatin1(function), inputs, outputs,
                                                      error);
}

// The portrait card's logo as the print button fetches it: the path the server keeps (or the one given, which
// the server then keeps), checked by ValidarImagen and read with GetFile.
void loadLogo(BatchCardForm& form, TDtmNmVorel& dm, const CardsBatchOptions& options) {
  QString error;
  db::Variant outputs;
  QString logo = options.logo;
  if (logo.isEmpty()) {
    if (remote(form, "LeerArchivoIni", db::Variant::arrayOf({db::Variant(options.company), db::Variant(false)}),
               outputs, error) != 0) {
      throw Exception(error);
    }
    util::IniFile settings;
    // The first element is the settings as INI text. If nothing usable comes back, settings stays
    // empty, the path reads as empty and the next check stops the run.
    if (outputs.isArray() && outputs.count() > 0)
      settings.loadFromText(outputs.at(outputs.lowBound()).toDisplayString());
    logo = settings.readString(QStringLiteral("MEDIDA"), QStringLiteral("RutaLogo"));
  }
  if (logo.trimmed().isEmpty()) throw Exception(QStringLiteral("Ruta de Logo de la Empresa No Válido"));
  if (remote(form, "ValidarImagen", db::Variant::arrayOf({db::Variant(logo)}), outputs, error) != 0) {
    throw Exception(error);
  }
  std::vector<db::Variant> args{db::Variant::arrayOf({db::Variant(QStringLiteral("GetFile")), db::Variant(logo)}),
                                db::Variant()};
  // args[1] has two shapes. After a nonzero status its first element is the reason; after success
  // the file's bytes are the second element, counted from lowBound(). That is why fewer than two
  // elements is an error even with status 0.
  const int status = form.dcom.call(QStringLiteral("Generic"), args).toInt();
  const db::Variant& answer = args[1];
  const QString prefix = QStringLiteral("Error al recibir Imagen del Logo de la Empresa del servidor: ");
  if (status != 0) {
    throw Exception(
        prefix + (answer.isArray() && answer.count() > 0 ? answer.at(answer.lowBound()).toDisplayString() : QString()));
  }
  if (!answer.isArray() || answer.count() < 2) throw Exception(prefix + QStringLiteral("Error: Archivo no recuperado"));
  // Stored only after the file has arrived, so a path that failed to load never replaces the one
  // kept. The result of the call is not examined, so failing to keep the path does not stop the
  // printing.
  if (!options.logo.isEmpty()) {
    util::IniFile remembered;
    remembered.writeString(QStringLiteral("MEDIDA"), QStringLiteral("RutaLogo"), logo);
    remote(form, "GuardarArchivoIni",
           db::Variant::arrayOf({db::Variant(remembered.toText()), db::Variant(options.company)}), outputs, error);
  }
  // Emptied first so that the dataset ends up with exactly one row, the logo just received.
  dm.CdsLogoEmpr.emptyDataSet();
  dm.CdsLogoEmpr.append();
  dm.CdsLogoEmpr.fieldByName(QStringLiteral("IMG_LOGO")).setAsBytes(answer.at(answer.lowBound() + 1).toBytes());
  dm.CdsLogoEmpr.post();
}

// "Imprimiendo carnés: n de N" on the same line of a terminal.
class Progress {
 public:
  // Anything other than a terminal turns the output off, so a log file does not fill with carriage
  // returns. Steps are still counted.
  Progress(std::FILE* out, int total) : out_(out && ::isatty(::fileno(out)) ? out : nullptr), total_(total) {}
  ~Progress() {
    if (out_ && shown_) std::fputc('\n', out_);
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void step(const char* what) {
    ++done_;
    if (!out_) return;
    std::fprintf(out_, "\r%s: %d de %d", what, done_, total_);
    std::fflush(out_);
    shown_ = true;
  }
  // Ends the current line and counts again from zero against the same total, for a second pass
  // over the same requests.
  void restart() {
    if (out_ && shown_) std::fputc('\n', out_);
    done_ = 0;
    shown_ = false;
  }

 private:
  std::FILE* out_;
  int total_;
  int done_ = 0;
  bool shown_ = false;
};

// Runs the face's layout into the PDF written under a hidden name beside the target and renamed when complete.
int writeFace(TDtmNmVorel& dm, const CardsBatchOptions& options, Progress& progress) {
  cardrequest::CardReportData data = dm.cardReportData();
  // The original callbacks are captured by value before being replaced, so each wrapper still
  // moves the dataset through them and then counts the step.
  auto first = data.OnFirst;
  auto next = data.OnNext;
  data.OnFirst = [&progress, first](db::DataSet& d) {
    first(d);
    progress.step("Imprimiendo carnés");
  };
  data.OnNext = [&progress, next](db::DataSet& d) {
    next(d);
    progress.step("Imprimiendo carnés");
  };
  const QFileInfo target(options.out);
  // In the target's own directory, so the rename stays within one file system, and with the
  // process id, so two runs do not share a file. For cards.pdf and process 4120 the name is
  // .cards.pdf.part-4120.
  const QString part =
      target.absoluteDir().filePath(QStringLiteral(".%1.part-%2").arg(target.fileName()).arg(::getpid()));
  int pages = 0;
  // Takes the abstract PageSink, so the choice of layout is written once for both renderers below.
  auto run = [&](report::PageSink& sink) {
    if (options.face == Face::Anverso) {
      cardrequest::FrxCarAnve(data).prepare(sink);
    } else if (options.face == Face::Reverso) {
      cardrequest::FrxReverso(data).prepare(sink);
    } else {
      cardrequest::FrxReport1(data).prepare(sink);
    }
  };
  try {
    if (options.sheets.isEmpty()) {
      report::PdfRenderer pdf(part, QStringLiteral("Carnés"));
      run(pdf);
      pdf.finish();
      pages = pdf.pageCount();
    } else {
      report::CardSheetRenderer sheets(part,
                                       options.sheets == u"a4" ? report::SheetPaper::A4 : report::SheetPaper::Letter,
                                       options.face == Face::Reverso, QStringLiteral("Carnés"));
      run(sheets);
      sheets.finish();
      // With several cards on a sheet the result is still the number of cards, not of sheets; it
      // is 0 when no sheet was produced.
      pages = sheets.sheetCount() > 0 ? sheets.cardCount() : 0;
    }
  } catch (...) {
    // Whatever goes wrong while rendering, the partial file is removed and the error passes on
    // unchanged.
    QFile::remove(part);
    throw;
  }
  if (pages == 0 || !QFileInfo(part).isFile()) {
    QFile::remove(part);
    throw Exception(QStringLiteral("No se pudo escribir el PDF %1").arg(options.out));
  }
  // rename() replaces an existing target in one step. Until then an earlier PDF of that name is
  // untouched, also when rendering fails.
  if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    QFile::remove(part);
    throw Exception(QStringLiteral("No se pudo escribir el PDF %1").arg(options.out));
  }
  return pages;
}

// The portrait numbering of the requests without a number, once the cards are printed. A number another run
// gave meanwhile (the server refuses it by the company's unique card numbers) is given up for the one after
// the company's highest; a request another run numbered keeps its number and consumes none.
int numberRequests(TDtmNmVorel& dm, std::int16_t first, Progress& progress) {
  // gSmNroCarn carries the number to try next from one request to the following one.
  dm.gSmNroCarn = first;
  dm.gBoMedida = true;
  int numbered = 0;
  db::DataSetWalk walk(dm.QryNmVorel);
  for (dm.QryNmVorel.first(); !dm.QryNmVorel.eof(); dm.QryNmVorel.next()) {
    progress.step("Numerando carnés");
    // Already numbered requests are passed over but count as progress, so the total still fits.
    if (!dm.QryNmVorel.fieldByName(QStringLiteral("NRO_CARN")).isNull()) continue;
    for (int attempt = 0;; ++attempt) {
      const std::int16_t number = dm.gSmNroCarn;
      try {
        if (dm.NumerarSolicitud()) {
          ++numbered;
        } else {
          // Puts back the number held before the call, so a request that took none leaves no gap.
          dm.gSmNroCarn = number;
        }
        break;
      } catch (const Exception&) {
        const std::int16_t highest = dm.ObtenerNroCarne();
        // A retry makes sense only if the number was taken meanwhile, that is, if the company's
        // highest has reached it. With 58 refused and a highest of 60, the next try is 61; with a
        // highest of 57 the cause lies elsewhere and the error goes on. It also goes on when no
        // number is left or after 100 retries for one request.
        if (attempt >= 100 || number < 1 || highest < number || highest == TDtmNmVorel::kLastCardNumber) throw;
        dm.gSmNroCarn = static_cast<std::int16_t>(highest + 1);
      }
    }
  }
  walk.finish();
  dm.gBoMedida = false;
  return numbered;
}

}  // namespace

// Kept by hand: an option added to parseCardsBatchOptions() has to be added here too.
QString cardsBatchUsage() {
  return QStringLiteral(
      "usage: zentio-cards --server HOST:PORT --user USER (--password-file FILE | --password-env VAR)\n"
      "                    [--company N] [--face anverso|reverso|medida] [--pending] [--from YYYY-MM-DD]\n"
      "                    [--to YYYY-MM-DD] [--ids N,N,... | --ids-file FILE] [--start N] [--logo SERVER-PATH]\n"
      "                    [--sheets letter|a4] --out FILE.pdf [--quiet]\n");
}

// Starts at 1 because argument 0 is the program's name. A repeated option replaces its earlier
// value, except the identifications, which accumulate. Checks that involve several options wait
// until the loop ends, so their order does not matter.
CardsBatchOptions parseCardsBatchOptions(const QStringList& arguments) {
  CardsBatchOptions options;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == u"--server") {
      options.server = optionValue(arguments, i);
    } else if (a == u"--user") {
      options.user = optionValue(arguments, i).trimmed();
    } else if (a == u"--password-file") {
      options.passwordFile = optionValue(arguments, i);
    } else if (a == u"--password-env") {
      options.passwordEnv = optionValue(arguments, i);
    } else if (a == u"--company") {
      bool ok = false;
      const int company = optionValue(arguments, i).toInt(&ok);
      // The range is tested on the int before narrowing; 40000 cast straight to 16 bits would
      // become -25536.
      if (!ok || company < 0 || company > 32767) throw OptionsError("--company takes a company number");
      options.company = static_cast<std::int16_t>(company);
    } else if (a == u"--face") {
      const QString face = optionValue(arguments, i).toLower();
      if (face == u"anverso") {
        options.face = Face::Anverso;
      } else if (face == u"reverso") {
        options.face = Face::Reverso;
      } else if (face == u"medida") {
        options.face = Face::Medida;
      } else {
        throw OptionsError("--face is anverso, reverso or medida");
      }
    } else if (a == u"--pending") {
      options.pending = true;
    } else if (a == u"--from") {
      options.from = dateValue(optionValue(arguments, i), "--from");
    } else if (a == u"--to") {
      options.to = dateValue(optionValue(arguments, i), "--to");
    } else if (a == u"--ids") {
      addIdentifications(options.identifications, optionValue(arguments, i));
    } else if (a == u"--ids-file") {
      QFile file(optionValue(arguments, i));
      if (!file.open(QIODevice::ReadOnly)) throw OptionsError(("cannot read " + file.fileName()).toStdString());
      addIdentifications(options.identifications, QString::fromUtf8(file.readAll()));
    } else if (a == u"--start") {
      bool ok = false;
      const int start = optionValue(arguments, i).toInt(&ok);
      if (!ok || start < 1 || start > 32767) throw OptionsError("--start takes a card number from 1 to 32767");
      options.start = start;
    } else if (a == u"--logo") {
      options.logo = optionValue(arguments, i);
    } else if (a == u"--out") {
      options.out = optionValue(arguments, i);
    } else if (a == u"--sheets") {
      options.sheets = optionValue(arguments, i).toLower();
      if (options.sheets != u"letter" && options.sheets != u"a4") throw OptionsError("--sheets is letter or a4");
    } else if (a == u"--quiet") {
      options.quiet = true;
    } else {
      throw OptionsError(("unknown option " + a).toStdString());
    }
  }
  if (options.server.isEmpty() || options.user.isEmpty() || options.out.isEmpty()) {
    throw OptionsError("--server, --user and --out are needed");
  }
  // Equal emptiness means neither was given or both were; exactly one source passes.
  if (options.passwordFile.isEmpty() == options.passwordEnv.isEmpty()) {
    throw OptionsError("give the password with one of --password-file or --password-env");
  }
  // The same day in both is allowed and selects that whole day.
  if (options.from && options.to && *options.to < *options.from) {
    throw OptionsError("--to comes before --from");
  }
  return options;
}

CardsBatchResult runCardsBatch(const CardsBatchOptions& options, const QString& password, std::FILE* progressOut) {
  BatchCardForm form;
  const framework::SessionRights rights = logIn(form, options, password);
  if (!rights.consult) throw Exception(QStringLiteral("Usuario No Tiene Permiso De Consulta"));
  if (!rights.print) throw Exception(QStringLiteral("Usuario No Tiene Permiso De Impresión"));
  ui::application().setTag(options.company);

  TDtmNmVorel dm;
  dm.setCardForm(&form);
  form.requests = &dm.QryNmVorel;
  // Declared after dm, so it runs before dm is destroyed and the module lets go of the form first.
  // The form itself, declared earlier, outlives both.
  const util::ScopeExit detach([&dm] { dm.setCardForm(nullptr); });
  openRequests(dm, options);
  CardsBatchResult result;
  // With nothing selected the result keeps its defaults, no PDF is written and no logo is fetched.
  if (dm.QryNmVorel.isEmpty()) return result;

  std::int16_t first = 0;
  if (options.face == Face::Medida) {
    const std::int16_t highest = dm.ObtenerNroCarne();
    // --start counts only while the company has no numbers: highest 0 with --start 500 gives 500,
    // highest 0 without it gives 1, and highest 120 gives 121 either way. Computed as int, so
    // 32767 + 1 is caught by the next test instead of wrapping.
    const int next = highest == 0 && options.start ? *options.start : highest + 1;
    if (next > TDtmNmVorel::kLastCardNumber) throw Exception(QString::fromUtf8(TDtmNmVorel::kNoCardNumberLeft));
    first = static_cast<std::int16_t>(next);
    loadLogo(form, dm, options);
  }
  dm.gBoMedida = false;
  Progress progress(options.quiet ? nullptr : progressOut, dm.QryNmVorel.recordCount());
  result.cards = writeFace(dm, options, progress);
  // Reached only when the PDF has its final name; a failed print throws before this and leaves the
  // requests unnumbered.
  if (options.face == Face::Medida) {
    progress.restart();
    result.numbered = numberRequests(dm, first, progress);
  }
  return result;
}

}  // namespace zentio::shell
