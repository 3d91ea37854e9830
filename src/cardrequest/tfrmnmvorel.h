#pragma once

// TFrmNmVorel: the card-request screen. A master maintenance form over the data module's requests (QryNmVorel)
// whose record view shows one request with its two entry modes (employee, external person), the person and unit
// lookup lists, the person's photo (loaded from a bitmap file, stored in BI_FOEMP and, in photo file mode, also
// written to the shared photo folder), three information links, and the print commands of the request list and
// of the cards.
//
// The implementation is split by concern: tfrmnmvorel.cpp (controls, start-up, entry modes, company change,
// lookups), tfrmnmvorel_photo.cpp (photo folder settings, loading a photo, writing the photo files),
// tfrmnmvorel_print.cpp (the card print button), tfrmnmvorel_reports.cpp (the request list and the dynamic
// reports' parameters).

#include "cardrequest/cardformservices.h"
#include "cardrequest/photopicture.h"
#include "dialogs/dialogs.h"
#include "framework/tfrmformamaestro.h"
#include "report/page_model.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace zentio::ui {
class TDBCheckBox;
class TDBCmbCodigoBox;
class TDBEdit;
class TDBMemo;
class TDBRadioGroup;
class TLabel;
}  // namespace zentio::ui
namespace zentio::notes {
class TZNotas;
}
namespace zentio::framework {
class TZInfoAyuda;
class TZPField;
}  // namespace zentio::framework

namespace zentio::cardrequest {

class PhotoView;
class TDtmNmVorel;

class TFrmNmVorel : public framework::TfrmFormaMaestro, public CardFormServices {
 public:
  static constexpr const char* kCaption = "GESTION ADMON. DE REC. HUMANOS - Nómina - Solicitud Generación de Carné QLM";
  static constexpr const char* kProgramName = "ZNmVorel";

  // The form works on the data module's datasets and hands itself to it (setCardForm); it detaches itself when
  // it goes away. The data module outlives the form.
  explicit TFrmNmVorel(TDtmNmVorel& dtm, QWidget* parent = nullptr);
  ~TFrmNmVorel() override;

  TDtmNmVorel& dtm() const { return dtm_; }

  // ---- state ----
  // Photo file mode: the company's digital flag "Z0000017" is "S".
  bool gBoDigiDian = false;
  // The folder photo files go to when the settings text names none (an installation setting, read at creation
  // from installationPhotoFolder()).
  QString defaultPhotoFolder;

  // ---- record view, in tab order ----
  ui::TDBRadioGroup* DBRgrTipRegi = nullptr;
  ui::TDBRadioGroup* DBRgrTipDocu = nullptr;
  PhotoView* Foto_ = nullptr;  // the control named "Foto"
  ui::TDBRadioGroup* DBRgrTipCarn = nullptr;
  ui::TDBCheckBox* DBChkFueImpr = nullptr;
  ui::TDBMemo* DBMemMotSoli = nullptr;
  ui::TDBEdit* DBEdtNroCont = nullptr;
  ui::TDBEdit* DBEdtCodEmpl = nullptr;
  ui::TDBEdit* DBEdtNomEmpl = nullptr;
  ui::TDBEdit* DBEdtApeEmpl = nullptr;
  ui::TDBCmbCodigoBox* DBCmbGruSang = nullptr;
  ui::TDBCmbCodigoBox* DBCmbFacSang = nullptr;
  ui::TDBEdit* DBEdtNomEmpr = nullptr;
  ui::TDBEdit* DBEdtRmtNive = nullptr;
  ui::TDBEdit* DBEdtDtfNmbNive = nullptr;
  QPushButton* BitBtnImprimir = nullptr;
  // "Verificar Carné": the check of a card's signed code (TFrmVerificarCarne).
  QPushButton* BtnVerificarCarne = nullptr;
  ui::TDBMemo* DBMemo1 = nullptr;  // REV_ERSO
  ui::TDBMemo* DBMemo2 = nullptr;  // OBS_ERVA
  ui::TDBEdit* DBEdit1 = nullptr;  // NRO_CARN
  ui::TDBEdit* DBEdit2 = nullptr;  // RUT_FOFI
  QToolButton* SpdBtnFoto = nullptr;
  QToolButton* ExpFoto = nullptr;
  notes::TZNotas* ZNotas1 = nullptr;
  framework::TZPField* ZPFCodEmpl = nullptr;
  framework::TZPField* ZPFRmtNive = nullptr;
  // Labels the handlers show, hide or link.
  ui::TLabel* Label9 = nullptr;  // "Nro. Contrato"
  ui::TLabel* Label1 = nullptr;  // "Identificación"
  ui::TLabel* Label7 = nullptr;  // "Dependencia"
  ui::TLabel* LblReverso = nullptr;
  ui::TLabel* LblObservaciones = nullptr;
  ui::TLabel* LblRutFofi = nullptr;  // "Ruta Foto Física"
  framework::TZInfoAyuda* ZInfoAyuda1 = nullptr;
  framework::TZInfoAyuda* ZInfoAyuda2 = nullptr;
  // The picture-file dialog of "Cargar Foto / Archivo".
  ui::FileRequest OpenPictureDialog1;

  // ---- CardFormServices ----
  QString CodiUsua() const override;
  void HabilitarCampos(int pInTipRegi) override;
  int DBRgrTipRegiItemIndex() const override;
  PhotoPicture& Foto() override { return foto_; }
  bool photoFileMode() const override { return gBoDigiDian; }
  data::SDCOMConnection& connection() override { return DCOMCnction; }
  db::DataSet* companyRecord() override { return &CdsGnEmpre; }
  db::DataSetState dtsFrmState() const override;

  // ---- handlers ----
  void FormCreate() override;
  void cmbEmpresaChange() override;
  void SpdBttnReportesClick() override;
  void DBRgrTipRegiChange();
  void DBRgrTipCarnChange();
  void ZPFCodEmplClick();
  void ZPFRmtNiveClick();
  void SpdBtnFotoClick();
  void ExpFotoClick();
  void BitBtnImprimirClick();
  void BtnVerificarCarneClick();
  // The request list (the five print commands); `setUpPrinter` first shows the printer set-up dialog.
  void BtnReporteClick(bool setUpPrinter = false);

  // ---- steps, public for the print and report parts and for tests ----
  // The photo-folder settings of the company through "LeerArchivoIni" (photo file mode only).
  void loadPhotoFolderSettings();
  // The statement lines of the person list and the unit list for a company.
  static QStringList personListStatement(std::int16_t company);
  static QStringList unitListStatement(std::int16_t company);
  // The installation's shared photo folder: key "RutaFotos" of section [CARNE] in the suite's textos.ini
  // (SuitePaths::textosIni()); empty when it names none.
  static QString installationPhotoFolder();
  // The request dataset's statement with the dynamic reports' parameter markers replaced.
  void replaceReportParameters();

  // How a layout is shown: the engine's preview window by default; tests replace it to keep the document.
  // `setUpPrinter`: the printer set-up dialog comes first.
  std::function<void(const QString& layoutName, report::Document document, bool setUpPrinter)> showReport;
  // Where a layout goes when its pages are wanted as they complete (a PDF file): the run hands each page to the
  // sink given and keeps none, so a list of any length prints in little memory. When set it comes before
  // showReport.
  std::function<void(const QString& layoutName, const report::ReportRun& run, bool setUpPrinter)> writeReport;
  // Shows a run layout: through showReport when set, else in the engine's preview window.
  void presentReport(const QString& layoutName, report::Document document, bool setUpPrinter = false);
  // Runs a layout to where it goes: writeReport, else a document shown as presentReport shows it.
  void presentReport(const QString& layoutName, const report::ReportRun& run, bool setUpPrinter = false);

 private:
  void showDocument(const QString& layoutName, report::Document document, bool setUpPrinter);
  void buildRecordView();
  void buildSelectors(QWidget* view);
  void buildRequestFields(QWidget* view);
  void buildRecordButtons(QWidget* view);
  void layOutRecordView(QWidget* view);
  void orderRecordViewTabs();
  void buildGridColumns();
  void wireLookups();
  void wireHelpLinks();
  void showPhotoFileControls();
  // The person's and the template's controls as the entry mode leaves them (external or employee), locked
  // whatever the mode while the user may not type into the record.
  void showEntryMode(bool external);
  // Whether typing into the record view can change it: a record in insert or edit, or the edit right.
  bool mayType() const;
  // The five print commands of the master form run the request list (called by the constructor).
  void wireReportCommands();

  TDtmNmVorel& dtm_;
  PhotoPicture foto_;
};

}  // namespace zentio::cardrequest
