#pragma once

// TfrmFormaMaestro: the base of every maintenance screen of a module. It carries the grid view and the record
// view of the main dataset, the navigator, query by example, notes, the company selector, the tool buttons and
// menus, the status bar and the connection to the application server; it hooks the main dataset to enforce the
// user's rights and runs the start-up against the server when it is first shown.
//
// A derived form puts its record controls into ScBFrm, gives DBGFrm its columns, sets DBQbe1's dataset, dtsFrm's
// dataset and the program name, then calls FormCreate (the show handler runs it once when nobody did).

#include "data/forms/tfrmcliancestro.h"
#include "data/sclientdataset.h"
#include "data/sdatasource.h"
#include "data/sdcomconnection.h"
#include "data/tzdatasetlog.h"
#include "db/variant.h"
#include "dialogs/dialogs.h"
#include "export/ui/tfrmexcelex.h"
#include "framework/addin_entry_points.h"
#include "framework/app_exception.h"
#include "framework/session_values.h"
#include "framework/tarreglocampos.h"
#include "framework/tools_menu.h"
#include "ui/services/pending_record.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QDialog;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QScrollArea;
class QToolBar;
class QToolButton;

namespace zentio::ui {
class SuiteLibrary;
class TDBEdit;
class TDBRadioGroup;
class TZentioDBgrid;
class TZNavegador;
class TZsCmbCodigo;
}  // namespace zentio::ui
namespace zentio::language {
class TZLngDefi;
}
namespace zentio::qbe {
class TZSDBQbe;
}
namespace zentio::notes {
class TZNotas;
}

namespace zentio::data {
class TZDatasetLogList;
}
namespace zentio::merge {
struct WordMergeContext;
}

namespace zentio::framework {

class CompanySelector;
class SessionStart;
class TCaptura;
class TfrmFormaMaestro;

// The controls of a kind inside a form. The suite's control classes carry no meta-object of their own, so the
// kind is told by the C++ type, not by Qt's.
template <typename T>
std::vector<T*> controlsOf(const QObject& form) {
  std::vector<T*> found;
  for (QObject* child : form.findChildren<QObject*>()) {
    if (auto* control = dynamic_cast<T*>(child)) found.push_back(control);
  }
  return found;
}

// The parts of the start-up that belong to the session start (login, rights, companies, initial query). Each
// step is optional; a form without them starts with the rights already in masterFormRights() and as a user
// with companies.
struct MasterFormSessionSteps {
  // Before connecting: session user, permission string, connection properties.
  std::function<void(TfrmFormaMaestro&)> prepare;
  // Connect and log in; raising leaves the form without data.
  std::function<void(TfrmFormaMaestro&)> login;
  // The login answer: false when access is denied (the application ends).
  std::function<bool(TfrmFormaMaestro&)> evaluate;
  // Rights, component wiring, server information; answers whether the user has companies.
  std::function<bool(TfrmFormaMaestro&)> apply;
  // Fill and select the company, set the date format and run the initial query.
  std::function<void(TfrmFormaMaestro&)> companies;
};

class TfrmFormaMaestro : public data::TFrmCliAncestro {
 public:
  // The label the hint panel shows when there is no hint.
  static constexpr const char* kProductLabel = "ZentiO";
  // Asked when the form closes while a record is being typed.
  static constexpr const char* kSavePendingRecordQuestion = ui::kSavePendingRecordQuestion;

  explicit TfrmFormaMaestro(QWidget* parent = nullptr);
  ~TfrmFormaMaestro() override;
  TfrmFormaMaestro(const TfrmFormaMaestro&) = delete;
  TfrmFormaMaestro& operator=(const TfrmFormaMaestro&) = delete;

  // Non-visual components, owned by the form.
  data::SDCOMConnection DCOMCnction;
  data::SClientDataSet CdsGnEmpre{QStringLiteral("CdsGnEmpre")};
  data::SClientDataSet CdsGnUempr{QStringLiteral("CdsGnUempr")};
  data::SClientDataSet CdsTemporal{QStringLiteral("CdsTemporal")};
  data::SClientDataSet CdsTmpExpExcel{QStringLiteral("CdsTmpExpExcel")};
  data::SDataSource DtsGnEmpre;
  data::SDataSource dtsFrm;
  // The save dialog of the text export.
  ui::FileRequest Exportar;

  // Controls, owned by the form as their parent.
  QMenuBar* MMnFrm = nullptr;
  ui::TZentioDBgrid* DBGFrm = nullptr;
  QScrollArea* ScBFrm = nullptr;
  ui::TZNavegador* ZNvgdrFrm = nullptr;
  qbe::TZSDBQbe* DBQbe1 = nullptr;
  notes::TZNotas* NotasZentio = nullptr;
  ui::TZsCmbCodigo* cmbEmpresa = nullptr;
  data::TZDatasetLog* ZDtstLgFrm = nullptr;
  QMenu* PpMGrilla = nullptr;
  QMenu* PpFiltro = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QToolButton* TBtnFiltro = nullptr;
  QFrame* PnlFiltQbe = nullptr;
  QToolButton* SpFiltroFecha = nullptr;
  QFrame* PnlFecFilt = nullptr;
  QLineEdit* EdtFecIfil = nullptr;
  QLineEdit* EdtFecFfil = nullptr;
  QToolButton* SpFecFiltr = nullptr;
  QFrame* pnlAuditor = nullptr;
  ui::TDBEdit* DBEUsuario = nullptr;
  ui::TDBEdit* DBEFecha = nullptr;
  ui::TDBRadioGroup* dbrgAuditor = nullptr;
  QFrame* PnlStatus = nullptr;
  QLabel* Panel4 = nullptr;
  QLabel* PD = nullptr;
  QFrame* pnlEmpresa = nullptr;
  QLabel* dbtEmpresa = nullptr;
  QLabel* pnlUsuario = nullptr;
  QLabel* pnlPrograma = nullptr;
  QLabel* pnlMotor = nullptr;
  QFrame* PnlZentiO = nullptr;
  QLabel* ImgZentiO = nullptr;
  QToolButton* SpdBttnCorreo = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  QToolButton* spbReporte = nullptr;
  QToolButton* spbPreview = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QToolButton* SpdBttnGraph = nullptr;
  QToolButton* SpdBttnReportes = nullptr;
  QToolButton* SpBAyuda = nullptr;
  QToolButton* SpExportaExcel = nullptr;
  QToolButton* spAccessExport = nullptr;
  QToolButton* SBReglas = nullptr;
  QToolButton* SBReglasInactivo = nullptr;

  // Menus and their items.
  QMenu* Archivo1 = nullptr;
  QMenu* Edicion1 = nullptr;
  QMenu* Exportar1 = nullptr;
  QMenu* Correo1 = nullptr;
  QMenu* N1 = nullptr;
  QMenu* MnuParametros = nullptr;
  QMenu* BorradoenGrupo1 = nullptr;
  QMenu* ActualizacionenGrupo1 = nullptr;
  QAction* InfoBde = nullptr;
  QAction* Imprimir3 = nullptr;
  QAction* PrepararPgina1 = nullptr;
  QAction* Imprimir1 = nullptr;
  QAction* GenerarReportes1 = nullptr;
  QAction* Cortar1 = nullptr;
  QAction* Copiar1 = nullptr;
  QAction* Pegar1 = nullptr;
  QAction* QBE1 = nullptr;
  QAction* Tabla1 = nullptr;
  QAction* LogRegistro1 = nullptr;
  QAction* LogGeneral1 = nullptr;
  QAction* LogRegistro2 = nullptr;
  QAction* LogGeneral2 = nullptr;
  QAction* DeshacerGrupo1 = nullptr;
  QAction* Texto1 = nullptr;
  QAction* MnuIExportXML = nullptr;
  QAction* Ayuda1 = nullptr;
  QAction* zzz1 = nullptr;
  QAction* AcercadeZentiO1 = nullptr;
  QAction* MnuIGnDigif = nullptr;
  QAction* MnuParametrosDependInfo = nullptr;

  // Fields of the class.
  // The fields a group update may set, built at start-up from the main dataset.
  TArregloCamposList Lista;
  struct BeforePostEntry {
    db::DataSet* dataSet;
    db::DataSet::Event previous;
  };
  std::vector<BeforePostEntry> ListaBeforePost;
  bool Bandera = true;
  bool gBoCopyPaste = false;
  QString gStSqlExcel;
  std::int16_t gSmCantHilos = 1;
  QString gStSvrVersion;
  QString gStSvrDate;
  QString gStMaquina;
  bool gBoActivarSound = false;
  // The record clipboard, an array with bounds 0..1.
  db::Variant gVrRegistro;
  // The program's digital flags (codes), read when needed.
  QStringList gLsDigiflags;

  // The session start's steps, set by whoever provides them before the form is shown.
  MasterFormSessionSteps SessionSteps;
  // Runs once the start-up is through (also when access was denied or the user has no companies), with the
  // session values as the session start left them: the module keeps the derived ones. A single slot.
  std::function<void(const SessionValues&)> OnSessionStarted;

  // The session the form starts with. Setting it fills SessionSteps with the session start against the server
  // the values name; the derived values (session user, company, engine) are read back here after the start.
  const SessionValues& sessionValues() const { return session_; }
  void setSessionValues(const SessionValues& values);
  // The session start and the company selector, once setSessionValues installed them.
  const SessionStart* sessionStart() const { return sessionStart_.get(); }
  CompanySelector* companySelector() const { return companySelector_.get(); }

  // Session values the form shows and passes on.
  const QString& programName() const { return programName_; }
  void setProgramName(const QString& name);
  const QString& sessionUser() const { return sessionUser_; }
  void setSessionUser(const QString& user) { sessionUser_ = user; }
  // The main dataset: the one the query-by-example button works on.
  data::SClientDataSet* mainDataSet() const;

  // Published handlers.
  void GnNormaFormCreate();
  // Start-up; runs once. Errors of the session start reach the caller and leave the form without data.
  virtual void FormCreate();
  bool started() const { return started_; }
  void FormClose();
  // Before the form closes: a record in insert or edit is saved (Yes), dropped (No) or kept with the form open
  // (Cancel, or a save that failed). Answers whether the form may close.
  bool resolvePendingRecord();
  void SpeedButton1Click();
  void Tabla1Click();
  void DBGFrmDblClick() { SpeedButton1Click(); }
  void QBE1Click();
  void DBQbe1Click();
  void NotasZentioClick();
  void AfterOpenMaestro(db::DataSet& dataSet);
  void BeforeInsertMaestro(db::DataSet& dataSet);
  void BeforeEditMaestro(db::DataSet& dataSet);
  void BeforeDeleteMaestro(db::DataSet& dataSet);
  void BeforePostMaestro(db::DataSet& dataSet);
  void dtsFrmDataChange();
  // Runs the saved click handler of the print control that was used, after the pending-changes check.
  void EventoClickReportes(QObject* sender);
  void MostrarAyuda(const QString& hint);
  void ApplicationEventsModalBegin();
  void ApplicationEventsModalEnd();
  void ObjectMouseEnter(QWidget* control);
  void ObjectMouseLeave();
  // Key handlers: each answers whether the key was consumed; DBGFrmKeyPress may change the key.
  bool FormKeyPress(int key, Qt::KeyboardModifiers modifiers);
  void DBGFrmKeyPress(QChar& key) const;
  bool DBGFrmKeyDown(int key);
  // The top-level menu whose mnemonic the key is (Alt and the letter), or none.
  QAction* menuOfMnemonic(const QKeyEvent& key) const;
  // The grid's tab stop, turned over by the view toggle and the query button.
  void toggleGridTabStop();
  // Escape in the record view cancels the insert or edit of the record on screen.
  bool RecordViewKeyDown(int key);
  // A key that would change the record on screen, typed by a user without the edit right, is told, not dropped.
  bool refuseTypingWithoutEditRight(QWidget& focus, const QKeyEvent& key, bool inGrid);
  // Selects the grid column whose title is the caption (trimmed, first "&" removed).
  void SetupColumnaGrilla(const QString& caption);
  void zzz1Click();
  // Exports of the main dataset (tfrmformamaestro_export.cpp): the spreadsheet ("Exportar Excel"), the database
  // file ("Exportar MS Access"), "Texto" and "XML".
  void SpBExcelClick();
  void spAccessExportClick();
  void Texto1Click();
  void MnuIExportXMLClick();
  // The user type, company, server log, dialogs and waiting window the exports run with.
  exporting::ExportContext exportContext();
  exporting::ExportContext plainExportContext();
  // The export dataset of a statement override: a dataset of the form named after the program, else
  // CdsTmpExpExcel.
  data::SClientDataSet& exportDataSet();
  // The calculated-field event of the export dataset when it carries the level codes 1 to 7: the level names come
  // from the organisation-tree data module, which this program has not.
  static void ExpExcelOnCalcFields(db::DataSet& dataSet);
  void MnuIGnDigifClick();
  // The tools menu (tfrmformamaestro_tools.cpp): "&Correo", the three submenus of stored items, the column sum and
  // the calculator, built at start-up after the rights; and the export items of "Exportar".
  QAction* Correo2 = nullptr;
  QAction* SumatoriaColumna1 = nullptr;
  QAction* Calculadora1 = nullptr;
  QAction* ExportaraExcel1 = nullptr;
  QAction* ExportaraMSAccess1 = nullptr;
  ToolSubmenu Reportes, Graficas, Word;
  void buildToolsMenu();
  // The fixed items again, and the stored ones when asked (the first query, and after the tools' actions).
  void refreshToolSubmenu(ToolSubmenu& submenu, bool withStoredItems);
  void refreshToolSubmenus();
  void Correo2Click();
  void SpdBttnGraphClick();
  // The Word merge's dialogs work on the main dataset, with the session's values and the progress window.
  merge::WordMergeContext wordMergeContext();
  void SpBAyudaClick();
  void GenerarReportes1Click();
  void SumatoriaColumnaClick();
  // "Ayuda": the program's help file, or the page that says there is none.
  void Ayuda1Click();
  // "Acerca de ZentiO" and the product image: the about box with the login's and the session's versions.
  void AcercadeZentiO1Click();
  void ImgZentiOClick() { AcercadeZentiO1Click(); }
  // "Librerías Vinculadas".
  void MnuParametrosDependInfoClick();
  // The company selector's change (session company, company record, empty main query, digital flags...). A
  // derived form extends it and calls this one first; the start-up's initial query runs the derived one too.
  virtual void cmbEmpresaChange();
  // The dynamic-report command of "Reportes Dinámicos" (and "&Insertar" of the reports submenu): the generation
  // dialog over the query-by-example dataset; a derived form prepares its statement first.
  virtual void SpdBttnReportesClick();
  // The reports submenu (tfrmformamaestro_reports.cpp): a stored report run over the records shown, the
  // deletion and the editing dialogs; the submenu is read again after each.
  void ClickReporteDinamico(int number);
  void EliminarReportesDinamicos1Click();
  void EditarReporteDinamicos1Click();
  // The dialogs' preview windows take the master form's preview settings. Single slot for tests and hosts:
  // when set, the generation dialog hands it every dialog it creates before use.
  std::function<void(QDialog& dialog)> OnDynamicReportDialog;

  // The record clipboard: copy the current record, paste it as a new one, cut it (copy and empty it).
  void SpeedButton2Click() { spCopiarClick(); }
  void spCopiarClick();
  void SpeedButton4Click() { SpbPegarClick(); }
  void SpbPegarClick();
  void SpbCortarClick();
  // Group delete of the selection: record by record through the dataset, or as one statement on the server.
  void LogRegistro1Click();
  void LogGeneral1Click();
  // The group DELETE of the main dataset's selection, as lines; nothing unless the dataset is a remote one.
  void GenerarSqlBorrado(data::StringList& lines) const;
  // "Deshacer Último Cambio en Grupo": the user's last general group change of this program and company, as
  // the server kept it, restored after the question; the server refuses when a row changed since.
  void DeshacerCambioGrupoClick();
  static QString undoQuestion(bool deleting, std::int64_t rows, const QString& table, const QDateTime& time);
  // "Se borrarán 1.234 registros." / "Se actualizarán 1.234 registros.": what a general group change will touch.
  static QString groupRowsText(std::int64_t rows, bool deleting);
  // The quick filters: the saved queries of the criteria dialog, listed by the button's press and applied from
  // its menu, and the audit-date filter between the two dates of its panel.
  void TBtnFiltroClick();
  void PpFiltroPopup();
  void MyPopupHandler(const QString& caption);
  void SpFiltroFechaClick();
  void SpFecFiltrClick();
  // Whether a key typed into a date edit of the filter goes in.
  bool EdtFecFiltKeyPress(QChar key) const;
  // Leaving a date edit of the filter with a text that is no date keeps the focus there and raises.
  void EdtFecFiltExit(QLineEdit& edit);
  // Group update of the selection: record by record through the dataset, or as one statement on the server.
  void LogRegistro2Click();
  void LogGeneral2Click();
  // The field structure of the group update, from the main dataset as it is open now.
  void buildUpdateStructure();
  data::SClientDataSet* startGroupUpdate();

  // The print controls' handlers as a derived form sets them; the master form routes all five through
  // EventoClickReportes.
  std::function<void()> OnSpbPreviewClick, OnSpbReporteClick, OnImprimir3Click, OnImprimir1Click, OnPrepararPgina1Click;

  // Public operations.
  int ExecRemoteFunction(const QString& FunctionName, const db::Variant& pDataIn, QString& pStError,
                         db::Variant& pDataOut);
  void CambiarTamano(int Alto, int Ancho);
  void CambiarAltura(int Alto);
  // Every given object that is a report::ReportComponent, and every one it owns directly, gets DwRptPreview as
  // its preview event.
  void DwAsignarRptPreview(const QList<QObject*>& components);
  // The preview window keeps only its system menu (title and close) and takes the application title.
  static void DwRptPreview(QWidget& previewWindow);

  // The module's one lookup list, which the lookup buttons of every screen open. The module registers the list
  // it creates at load (and it unregisters itself when it goes); a form used without one makes its own, owned by
  // the form, on first use.
  static void setSharedLookupList(TCaptura* list);
  static TCaptura* sharedLookupList();
  TCaptura& lookupList();

  // The status bar colours: the button face for the user's default company, else the info background.
  void setDefaultCompanyColors(bool isDefaultCompany);
  // The language of the selected company for the program, read again and applied to this form and to every data
  // module of the application (after each company change). Errors reach the caller.
  void translateForCompany();
  // The application's data modules: its components that are neither windows nor Qt's own objects.
  static std::vector<QObject*> applicationDataModules();
  // The process-wide language definitions this form registered, or found registered by an earlier form.
  language::TZLngDefi* ZLngDefiZentio() const;
  // The column jump list of PpMGrilla: rebuilt from the grid's column titles.
  void buildColumnJumpList();
  QList<QAction*> columnJumpItems() const { return jumpItems_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  void buildToolButtons(QWidget* bar);
  void buildMenus();
  void buildDateFilter();
  void buildStatusBar();
  void buildAuditorPanel();
  void wireExports();
  void wireTools();
  void wireDynamicReports();
  // Runs `use` with the query-by-example dataset on its first record and its screen updates suspended; the
  // dataset goes back to its record and its updates resume afterwards, also after an error.
  void withReportData(const std::function<void(db::DataSet& records)>& use);
  // An export of an add-in library, loaded on first use and held; a library that cannot be loaded raises the
  // message, a missing export answers nullptr.
  QFunctionPointer addinExport(std::unique_ptr<ui::SuiteLibrary>& library, const char* name, const char* missing,
                               const char* exportName);
  void callGraphLibrary(const char* exportName);
  void decorateComponents();
  void installHooks();
  void finishStartUp(bool hasCompanies);
  void watchHints(QWidget* control);
  void watchNavigatorHints(ui::TZNavegador& navigator);
  void disableEditWhenEmpty(db::DataSet& dataSet);
  void checkPendingChanges() const;
  bool isOwnDescendant(QObject* object) const;
  void useSessionStart();
  // The connection the main dataset reads through (the form's own when it has none).
  data::AppServerDispatch& mainConnection();
  // The request of a group statement: the statement, the leading values, then the values of the main dataset's
  // parameters as the parameter dictionary recorded them.
  db::Variant groupRequest(const QString& statement, std::vector<db::Variant> leading) const;
  // EjecutarSQL or ContarSQL with the request; answers the rows the server changed or counted and raises `failure`
  // followed by the server's message when it refuses.
  std::int64_t callGroupMethod(const char* method, const db::Variant& request, const QString& failure,
                               QString* serverError = nullptr);
  // The question before a general group change, headed by the number of records the server says it changes.
  bool confirmGroupChange(const QString& question, bool deleting, const db::Variant& request, const QString& failure,
                          QString* serverError = nullptr);
  // Runs the handler of a menu item or control; its errors reach the application's handler.
  void runHandler(const std::function<void()>& handler);

  QString programName_;
  QString sessionUser_;
  bool started_ = false;
  bool closed_ = false;
  AppException appException_;
  QList<QAction*> jumpItems_;
  QAction* jumpSeparator_ = nullptr;

  // The main dataset's handlers as they were when the hooks went in.
  db::DataSet::Event savedAfterOpen_, savedBeforeDelete_, savedBeforeEdit_, savedBeforeInsert_;
  // The print controls' handlers as they were when the hooks went in.
  std::function<void()> savedPreview_, savedReporte_, savedImprimir3_, savedImprimir1_, savedPreparar_;
  // The application's modal handlers found at start-up, called after the form's own.
  std::function<void()> savedModalBegin_, savedModalEnd_;
  std::vector<QWidget*> disabledByModal_;

  SessionValues session_;
  std::unique_ptr<SessionStart> sessionStart_;
  std::unique_ptr<CompanySelector> companySelector_;
  std::unique_ptr<data::TZDatasetLogList> logList_;
  TCaptura* ownLookupList_ = nullptr;  // a child of the form
  // While a group delete runs record by record, the form asks nothing per record.
  bool groupDeleting_ = false;
  std::unique_ptr<ui::SuiteLibrary> mailLibrary_, graphLibrary_, reportLibrary_;
  // Lent to the add-in libraries (see AddinHost); refreshed before each call.
  AddinHost addinHost_;
  void publishAddinHost();
  // The saved-query folder the filter button listed last.
  QString filterFolder_;
};

}  // namespace zentio::framework
