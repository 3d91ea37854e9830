// The card print button: the face dialog, the company logo fetched from the server for the portrait card, and
// the layout of the chosen face run over the requests on screen. Card numbers are handed out by the data module
// while the portrait card walks the requests.

#include "cardrequest/layouts/frx_car_anve.h"
#include "cardrequest/layouts/frx_report1.h"
#include "cardrequest/layouts/frx_reverso.h"
#include "cardrequest/tdtmnmvorel.h"
#include "cardrequest/tfrmnmimpca.h"
#include "cardrequest/tfrmnmvorel.h"
#include "cardrequest/tfrmverificarcarne.h"

#include "report/card_sheets.h"

#include "dialogs/dialogs.h"
#include "ui/services/application.h"
#include "util/exceptions.h"
#include "util/ini_file.h"
#include "util/scope_exit.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace zentio::cardrequest {

namespace {

const QString kMedida = QStringLiteral("MEDIDA");
const QString kRutaLogo = QStringLiteral("RutaLogo");
const QString kLogoTransferError = QStringLiteral("Error al recibir Imagen del Logo de la Empresa del servidor: ");
const QString kEmptyLogoError = QStringLiteral("Ruta de Logo de la Empresa No Válido");

// The folder the logo of a portrait-card run is copied to: per user, on this computer.
QString localLogoFolder() {
  const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  return QDir::cleanPath(base + QStringLiteral("/Nortaveil/Zentio/Tmp/ZNmVorel"));
}

// The file-name part of the server's path, whichever separator the server uses; empty when the path names no
// file (so the copy can never land outside the local folder).
QString logoFileName(const QString& serverPath) {
  QString path = serverPath.trimmed();
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  if (name == QLatin1String(".") || name == QLatin1String("..")) return QString();
  return name;
}

// The company's print settings as the server keeps them (LeerArchivoIni); false when the server could not be
// asked, which the remote call has already told the user.
bool readPrintSettings(TFrmNmVorel& form, std::int16_t company, util::IniFile& settings) {
  QString error;
  db::Variant outputs;
  if (form.ExecRemoteFunction(QStringLiteral("LeerArchivoIni"),
                              db::Variant::arrayOf({db::Variant(company), db::Variant(form.gBoDigiDian)}), error,
                              outputs) != 0) {
    return false;
  }
  if (outputs.isArray() && outputs.count() > 0) settings.loadFromText(outputs.at(outputs.lowBound()).toDisplayString());
  return true;
}

// A portrait-card run hands out numbers from the one the dialog chose on; 0 when the company has used the last
// number, so that the first request to number stops the run.
void startNumbering(TDtmNmVorel& dm, const TFrmNmImpCa& dialog) {
  const int next = dialog.gBoInicializa ? dialog.gSmNroCarneIni : dialog.gSmNroCarne + 1;
  dm.gSmNroCarn = next > TDtmNmVorel::kLastCardNumber ? std::int16_t{0} : static_cast<std::int16_t>(next);
  dm.gBoMedida = true;
  dm.gBoInicializa = dialog.gBoInicializa;
}

// Checks the logo the dialog names on the server (ValidarImagen) and copies it into this user's local folder;
// answers the local file.
QString fetchLogo(TFrmNmVorel& form, const QString& logoPath) {
  if (logoPath.isEmpty()) throw Exception(kEmptyLogoError);
  QString error;
  db::Variant outputs;
  if (form.ExecRemoteFunction(QStringLiteral("ValidarImagen"), db::Variant::arrayOf({db::Variant(logoPath)}), error,
                              outputs) != 0) {
    throw Exception(error);
  }

  const QString fileName = logoFileName(logoPath);
  if (fileName.isEmpty()) throw Exception(kEmptyLogoError);
  const QString folder = localLogoFolder();
  if (!QDir().mkpath(folder)) throw Exception(kLogoTransferError + folder);
  QString localLogo = folder + QLatin1Char('/') + fileName;

  std::vector<db::Variant> args{db::Variant::arrayOf({db::Variant(QStringLiteral("GetFile")), db::Variant(logoPath)}),
                                db::Variant()};
  int status = 0;
  try {
    status = form.DCOMCnction.call(QStringLiteral("Generic"), args).toInt();
  } catch (const std::exception& e) {
    throw Exception(kLogoTransferError + ui::exceptionMessage(e));
  }
  const db::Variant& answer = args[1];
  if (status != 0) {
    throw Exception(kLogoTransferError + (answer.isArray() && answer.count() > 0
                                              ? answer.at(answer.lowBound()).toDisplayString()
                                              : QString()));
  }
  if (!answer.isArray() || answer.count() < 2) {
    throw Exception(kLogoTransferError + QStringLiteral("Error: Archivo no recuperado"));
  }
  QFile file(localLogo);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(answer.at(answer.lowBound() + 1).toBytes()) < 0) {
    throw Exception(kLogoTransferError + file.errorString());
  }
  return localLogo;
}

// The server keeps the logo path for the next print; only this key is sent, the rest of its settings stay.
void rememberLogoPath(TFrmNmVorel& form, std::int16_t company, const QString& logoPath) {
  util::IniFile remembered;
  remembered.writeString(kMedida, kRutaLogo, logoPath);
  const QString text = remembered.toText();
  if (text.isEmpty()) return;
  QString error;
  db::Variant outputs;
  form.ExecRemoteFunction(QStringLiteral("GuardarArchivoIni"),
                          db::Variant::arrayOf({db::Variant(text), db::Variant(company)}), error, outputs);
}

// The local logo as the one record of the portrait card's logo dataset.
void loadLogo(TDtmNmVorel& dm, const QString& localLogo) {
  QFile logo(localLogo);
  if (!logo.open(QIODevice::ReadOnly)) throw Exception(kLogoTransferError + logo.errorString());
  dm.CdsLogoEmpr.append();
  dm.CdsLogoEmpr.fieldByName(QStringLiteral("IMG_LOGO")).setAsBytes(logo.readAll());
  dm.CdsLogoEmpr.post();
}

// Where the chosen face goes on sheets: a PDF the user names; nothing when the user cancels.
std::optional<QString> askSheetsFile() {
  ui::FileRequest request;
  request.caption = QStringLiteral("Guardar pliegos de carnés");
  request.filter = QStringLiteral("Documento PDF|*.pdf");
  request.defaultExtension = QStringLiteral("pdf");
  request.fileName = QStringLiteral("pliegos.pdf");
  return ui::dialogs().saveFile(request);
}

// The face's cards on print-ready sheets, the backs in mirrored column order.
void writeSheets(CardLayout& layout, const QString& file, std::int16_t salida, bool backs) {
  report::CardSheetRenderer sheets(
      file, salida == TFrmNmImpCa::kPliegoA4 ? report::SheetPaper::A4 : report::SheetPaper::Letter, backs,
      QString::fromUtf8(TFrmNmVorel::kCaption));
  layout.prepare(sheets);
  sheets.finish();
  if (sheets.cardCount() == 0) return;
  if (sheets.sheetCount() == 0 || !QFile::exists(file)) {
    throw Exception(QStringLiteral("No se pudo escribir el archivo de pliegos %1").arg(file));
  }
  ui::MessageRequest told;
  told.text = QStringLiteral("Se guardaron %1 carnés en %2 pliegos en %3")
                  .arg(sheets.cardCount())
                  .arg(sheets.sheetCount())
                  .arg(file);
  told.icon = ui::MessageIcon::Information;
  ui::dialogs().message(told);
}

}  // namespace

void TFrmNmVorel::BitBtnImprimirClick() {
  TDtmNmVorel& dm = dtm_;
  const std::int16_t company = ui::application().tag();
  util::IniFile settings;
  if (!readPrintSettings(*this, company, settings)) return;

  // A window of its own: the screen disables itself, and with it every child window, while a modal form shows.
  auto dialog = std::make_unique<TFrmNmImpCa>();
  dialog->gSmNroCarne = dm.ObtenerNroCarne();
  dialog->SetRutaLogo(settings.readString(kMedida, kRutaLogo));
  if (ui::dialogs().showModal(*dialog) != static_cast<int>(ui::Button::Ok)) return;

  const std::int16_t cara = dialog->gSmCara;
  const QString logoPath = dialog->gStRutaLogo;
  const std::int16_t salida = dialog->gSmSalida;
  std::optional<QString> sheetsFile;
  if (salida != TFrmNmImpCa::kCarneIndividual) {
    sheetsFile = askSheetsFile();
    if (!sheetsFile) return;
  }
  // Only a portrait-card run hands out numbers; the flag is also dropped when the run ends, so that no other
  // walk of the requests (the other faces, the request list) numbers anything.
  dm.gBoMedida = false;
  const util::ScopeExit endRun([&dm] {
    dm.gBoMedida = false;
    dm.gBoInicializa = false;
  });

  QString localLogo;
  if (cara == TFrmNmImpCa::kMedida) {
    startNumbering(dm, *dialog);
    localLogo = fetchLogo(*this, logoPath);
  }
  dialog.reset();

  if (cara == TFrmNmImpCa::kAnverso) {
    FrxCarAnve layout(dm.cardReportData());
    if (sheetsFile) {
      writeSheets(layout, *sheetsFile, salida, false);
    } else {
      presentReport(FrxCarAnve::kReportName, layout.prepare());
    }
    return;
  }
  if (cara == TFrmNmImpCa::kReverso) {
    FrxReverso layout(dm.cardReportData());
    if (sheetsFile) {
      writeSheets(layout, *sheetsFile, salida, true);
    } else {
      presentReport(FrxReverso::kReportName, layout.prepare());
    }
    return;
  }

  rememberLogoPath(*this, company, logoPath);
  const util::ScopeExit emptyLogo([&dm] {
    try {
      if (dm.CdsLogoEmpr.state() != db::DataSetState::Browse) dm.CdsLogoEmpr.cancel();
      dm.CdsLogoEmpr.emptyDataSet();
    } catch (const std::exception&) {
      // Nothing to keep: the next run fills the logo again.
    }
  });
  loadLogo(dm, localLogo);

  FrxReport1 layout(dm.cardReportData());
  if (sheetsFile) {
    writeSheets(layout, *sheetsFile, salida, false);
  } else {
    presentReport(FrxReport1::kReportName, layout.prepare());
  }
}

// The check asks nothing of the requests on screen: any card of a company the user may consult.
void TFrmNmVorel::BtnVerificarCarneClick() {
  TFrmVerificarCarne dialog(DCOMCnction);
  ui::dialogs().showModal(dialog);
}

}  // namespace zentio::cardrequest
