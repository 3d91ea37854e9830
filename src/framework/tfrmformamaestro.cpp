// The master form's construction: its components, their layout and the early set-up, plus the small public
// operations the module calls (remote functions, sizing).

#include "framework/tfrmformamaestro.h"

#include "data/tzdatasetloglist.h"
#include "data/tzlistcomponents.h"
#include "framework/company_selector.h"
#include "framework/master_form_rights.h"
#include "framework/session_start.h"
#include "framework/tcaptura.h"
#include "language/tzlngdefi.h"
#include "notes/tznotas.h"
#include "qbe/qbe_default_dialog.h"
#include "qbe/tzsdbqbe.h"
#include "report/ui/report_component.h"
#include "ui/controls/focus_order.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbradiogroup.h"
#include "ui/controls/tzscmbcodigo.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/application.h"
#include "ui/services/menu_hotkeys.h"
#include "ui/services/suite_colors.h"
#include "ui/services/suite_library.h"
#include "util/scope_exit.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zentio::framework {

// Built on the first call and shared by every form of the process, so a change made through the
// reference is seen by them all.
MasterFormRights& masterFormRights() {
  static MasterFormRights rights;
  return rights;
}

namespace {

// The QPointer turns null by itself when the registered list is destroyed, so lookupList() falls
// back to a list of its own instead of using a dangling pointer.
QPointer<TCaptura>& sharedLookupListSlot() {
  static QPointer<TCaptura> list;
  return list;
}

QFrame* makePanel(QWidget* parent, const char* name) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::StyledPanel);
  return panel;
}

// The stretch is the panel's share of the spare width in the row. buildStatusBar hands out 1, 6,
// 2, 2, 2 and 1, so PD takes about 6 parts of 14.
QLabel* makeStatusPanel(QWidget* parent, QHBoxLayout* row, const char* name, int stretch) {
  auto* panel = new QLabel(parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  panel->setAutoFillBackground(true);
  row->addWidget(panel, stretch);
  return panel;
}

}  // namespace

TfrmFormaMaestro::TfrmFormaMaestro(QWidget* parent) : TFrmCliAncestro(parent) {
  // The query-by-example buttons of the form and of the shared lookup list open the criteria dialog unless one
  // of them is given its own; without it a press ends in "no hay dialogo de consulta".
  qbe::registerTZQBE();
  setObjectName(QStringLiteral("frmFormaMaestro"));
  setWindowFlag(Qt::FramelessWindowHint);
  setFont(QFont(QStringLiteral("Arial"), 8));

  dtsFrm.setSNavigator(nullptr);
  DtsGnEmpre.setDataSet(&CdsGnEmpre);
  CdsGnEmpre.setProviderName(QStringLiteral("DtsGnEmpre"));
  CdsGnUempr.setProviderName(QStringLiteral("DtsPGnUempr"));
  CdsGnUempr.setCommandText(QStringLiteral("select * from gn_uempr where cod_usua = :P_COD_USUA"));
  CdsTemporal.setProviderName(QStringLiteral("DtsPTemporal"));
  CdsTmpExpExcel.setProviderName(QStringLiteral("DtsPExpExcel"));
  // The four datasets read through the form's own connection, so none of them can fetch from the
  // server before DCOMCnction is set up.
  for (data::SClientDataSet* ds : {&CdsGnEmpre, &CdsGnUempr, &CdsTemporal, &CdsTmpExpExcel}) {
    ds->setRemoteServer(&DCOMCnction);
  }
  Exportar.defaultExtension = QStringLiteral("txt");
  Exportar.caption = QStringLiteral("ZentiO - Exportar ");

  // This has to run before the two steps below: the disconnect needs DBQbe1, and GnNormaFormCreate
  // inserts its menu before N1 in MMnFrm.
  buildControls();
  // DBQbe1Click presses the query button itself after its checks; the button's own press would open the
  // criteria dialog a second time on every click.
  QObject::disconnect(DBQbe1, &QToolButton::clicked, DBQbe1, nullptr);
  GnNormaFormCreate();
}

TfrmFormaMaestro::~TfrmFormaMaestro() {
  // FormDestroy. The controls are bound to the data sources and datasets held as members, so they go first.
  if (ZDtstLgFrm) ZDtstLgFrm->SetDataSet(nullptr);
  // The saved handlers are put back only after a start-up. In a form that never started they are
  // still empty, and restoring them would wipe the handlers the dataset has.
  if (auto* main = mainDataSet(); main && started_) {
    main->AfterOpen = savedAfterOpen_;
    main->BeforeDelete = savedBeforeDelete_;
    main->BeforeEdit = savedBeforeEdit_;
    main->BeforeInsert = savedBeforeInsert_;
  }
  // Each entry carries its dataset and that dataset's former handler, so no check of started_ is
  // needed. The pointers are plain ones: the datasets must still exist at this point.
  for (const BeforePostEntry& entry : ListaBeforePost) entry.dataSet->BeforePost = entry.previous;
  ListaBeforePost.clear();
  if (started_) {
    ui::application().OnModalBegin = savedModalBegin_;
    ui::application().OnModalEnd = savedModalEnd_;
  }
  if (ui::application().mainForm() == this) ui::application().setMainForm(nullptr);
  qApp->removeEventFilter(this);
  // The property is cleared only while it still holds the address of this form's addinHost_. If
  // another form has published its own since, that one stays in place.
  if (qApp && qApp->property(kAddinHostProperty).value<quintptr>() == reinterpret_cast<quintptr>(&addinHost_)) {
    qApp->setProperty(kAddinHostProperty, QVariant());
  }
  // The company record's source outlives the status bar's label it writes to.
  DtsGnEmpre.OnDataChange = nullptr;
  DtsGnEmpre.OnStateChange = nullptr;
  // Deleting the direct children takes their descendants with them. Left to the base class
  // destructor, they would go only after the member datasets and sources they are bound to had
  // been destroyed.
  const auto children = findChildren<QObject*>(Qt::FindDirectChildrenOnly);
  qDeleteAll(children);
}

void TfrmFormaMaestro::buildControls() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  buildMenus();
  outer->setMenuBar(MMnFrm);

  auto* bar = makePanel(this, "PnlBotones");
  buildToolButtons(bar);
  outer->addWidget(bar);

  // The grid and the record view share one place; the record view is shown over the grid.
  auto* views = new QWidget(this);
  views->setObjectName(QStringLiteral("PnlVistas"));
  auto* stack = new QGridLayout(views);
  stack->setContentsMargins(0, 0, 0, 0);
  DBGFrm = new ui::TZentioDBgrid(views);
  DBGFrm->setObjectName(QStringLiteral("DBGFrm"));
  DBGFrm->setDataSource(&dtsFrm);
  DBGFrm->setColorFilaA(16514043);
  DBGFrm->setColorFilaB(ui::colors::clInfoBk);
  DBGFrm->setColorFoco(16744448);
  // A double click switches to the record view: it puts no record into edit.
  DBGFrm->setEditTriggers(QAbstractItemView::EditTriggers(QAbstractItemView::AllEditTriggers) &
                          ~QAbstractItemView::EditTriggers(QAbstractItemView::DoubleClicked));
  DBGFrm->setTabKeyNavigation(true);
  DBGFrm->setContextMenuPolicy(Qt::CustomContextMenu);
  ScBFrm = new QScrollArea(views);
  ScBFrm->setObjectName(QStringLiteral("ScBFrm"));
  ScBFrm->setWidgetResizable(true);
  // Created without a parent because setWidget hands it to the scroll area. Derived forms put
  // their record controls here, and showEvent reads it back through ScBFrm->widget().
  auto* record = new QWidget;
  record->setObjectName(QStringLiteral("ScBFrmContenido"));
  ScBFrm->setWidget(record);
  // Both views sit in cell 0,0 of the layout, so hiding this one makes the grid the view the form
  // opens with.
  ScBFrm->hide();
  stack->addWidget(DBGFrm, 0, 0);
  stack->addWidget(ScBFrm, 0, 0);
  outer->addWidget(views, 1);

  buildAuditorPanel();
  outer->addWidget(pnlAuditor);
  buildStatusBar();
  outer->addWidget(PnlStatus);

  PpMGrilla = new QMenu(this);
  PpMGrilla->setObjectName(QStringLiteral("PpMGrilla"));
  PpMGrilla->addActions(DBGFrm->createColorActions(PpMGrilla));
  // For a scroll area Qt gives the position in viewport coordinates, hence the mapping through the
  // viewport. Mapping through the grid itself would shift the menu by the size of the headers.
  connect(DBGFrm, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PpMGrilla->popup(DBGFrm->viewport()->mapToGlobal(at)); });
  connect(DBGFrm, &QAbstractItemView::doubleClicked, this, [this] { runHandler([this] { DBGFrmDblClick(); }); });

  ZDtstLgFrm = new data::TZDatasetLog(this);
  ZDtstLgFrm->setObjectName(QStringLiteral("ZDtstLgFrm"));
  ZDtstLgFrm->Enabled = true;
  ZDtstLgFrm->SetCloseTime(60000);

  wireExports();
  wireTools();
  wireDynamicReports();
}

// Shows who last touched the current record, when and how, from act_usua, act_hora and act_esta
// through dtsFrm. The controls are disabled because they only display these columns.
void TfrmFormaMaestro::buildAuditorPanel() {
  pnlAuditor = makePanel(this, "pnlAuditor");
  auto* row = new QHBoxLayout(pnlAuditor);
  auto* userLabel = new QLabel(QStringLiteral("Usuario"), pnlAuditor);
  DBEUsuario = new ui::TDBEdit(pnlAuditor);
  DBEUsuario->setObjectName(QStringLiteral("DBEUsuario"));
  DBEUsuario->setDataSource(&dtsFrm);
  DBEUsuario->setDataField(QStringLiteral("act_usua"));
  DBEUsuario->setMaxLength(8);
  DBEUsuario->setEnabled(false);
  userLabel->setBuddy(DBEUsuario);
  auto* dateLabel = new QLabel(QStringLiteral("Fecha/Hora"), pnlAuditor);
  DBEFecha = new ui::TDBEdit(pnlAuditor);
  DBEFecha->setObjectName(QStringLiteral("DBEFecha"));
  DBEFecha->setDataSource(&dtsFrm);
  DBEFecha->setDataField(QStringLiteral("act_hora"));
  DBEFecha->setEnabled(false);
  dateLabel->setBuddy(DBEFecha);
  dbrgAuditor = new ui::TDBRadioGroup(pnlAuditor);
  dbrgAuditor->setObjectName(QStringLiteral("dbrgAuditor"));
  dbrgAuditor->setItems({QStringLiteral("Adicionó"), QStringLiteral("Modificó"), QStringLiteral("Temporal")});
  // Values pair with the captions above by position, so an act_esta of "M" marks the second
  // button, "Modificó". Both lists must keep the same length and order.
  dbrgAuditor->setValues({QStringLiteral("A"), QStringLiteral("M"), QStringLiteral("T")});
  dbrgAuditor->setColumns(3);
  dbrgAuditor->setDataSource(&dtsFrm);
  dbrgAuditor->setDataField(QStringLiteral("act_esta"));
  dbrgAuditor->setEnabled(false);
  row->addWidget(userLabel);
  row->addWidget(DBEUsuario);
  row->addWidget(dateLabel);
  row->addWidget(DBEFecha);
  row->addWidget(dbrgAuditor, 1);
}

void TfrmFormaMaestro::buildStatusBar() {
  PnlStatus = makePanel(this, "PnlStatus");
  auto* row = new QHBoxLayout(PnlStatus);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  Panel4 = makeStatusPanel(PnlStatus, row, "Panel4", 1);
  PD = makeStatusPanel(PnlStatus, row, "PD", 6);
  PD->setText(QString::fromLatin1(kProductLabel));
  pnlEmpresa = makePanel(PnlStatus, "pnlEmpresa");
  pnlEmpresa->setAutoFillBackground(true);
  auto* companyRow = new QHBoxLayout(pnlEmpresa);
  companyRow->setContentsMargins(2, 0, 2, 0);
  dbtEmpresa = new QLabel(pnlEmpresa);
  dbtEmpresa->setObjectName(QStringLiteral("dbtEmpresa"));
  companyRow->addWidget(dbtEmpresa);
  row->addWidget(pnlEmpresa, 2);
  pnlUsuario = makeStatusPanel(PnlStatus, row, "pnlUsuario", 2);
  pnlPrograma = makeStatusPanel(PnlStatus, row, "pnlPrograma", 2);
  pnlMotor = makeStatusPanel(PnlStatus, row, "pnlMotor", 1);

  // dbtEmpresa shows INI_EMPR of the selected company's record, from the moment the record is opened.
  const auto showInitials = [this](db::DataSource& source) {
    // The label is emptied when there is no dataset, when it is closed or has no rows, and when
    // the record lacks the field, so the initials of an earlier company do not linger.
    db::DataSet* ds = source.dataSet();
    db::Field* initials = ds && ds->active() && !ds->isEmpty() ? ds->findField(QStringLiteral("INI_EMPR")) : nullptr;
    dbtEmpresa->setText(initials ? initials->asString().trimmed() : QString());
  };
  // Both events are needed: one follows changes of the record and its data, the other the opening
  // and closing of the dataset. The handlers hold this form's pointer, which is why the destructor
  // clears them.
  DtsGnEmpre.OnDataChange = [showInitials](db::DataSource& source, db::Field*) { showInitials(source); };
  DtsGnEmpre.OnStateChange = [showInitials](db::DataSource& source) { showInitials(source); };
  // Until a company is selected the bar has the colour of a company that is not the user's
  // default.
  setDefaultCompanyColors(false);
}

// Colours the bar and five of its panels. pnlMotor is not in the list, so this call does not set
// its colour.
void TfrmFormaMaestro::setDefaultCompanyColors(bool isDefaultCompany) {
  const ui::ColorCode color = isDefaultCompany ? ui::colors::clBtnFace : ui::colors::clInfoBk;
  for (QWidget* panel : std::initializer_list<QWidget*>{PnlStatus, Panel4, PD, pnlUsuario, pnlPrograma, pnlEmpresa}) {
    ui::setControlColor(*panel, color);
  }
}

void TfrmFormaMaestro::GnNormaFormCreate() {
  // The named-component list is the process-wide one of the client forms; it exists from its first use.
  data::TZListComponents::shared();
  MnuParametros = new QMenu(QStringLiteral("&Parámetros"), MMnFrm);
  MnuParametros->setObjectName(QStringLiteral("MnuParametros"));
  MnuParametros->menuAction()->setObjectName(QStringLiteral("MnuParametros"));
  // The menu goes in just before N1, so buildMenus must already have created both the bar and N1.
  MMnFrm->insertMenu(N1->menuAction(), MnuParametros);
  MnuIGnDigif = MnuParametros->addAction(QStringLiteral("Digi&Flags"), this, [this] { MnuIGnDigifClick(); });
  MnuIGnDigif->setObjectName(QStringLiteral("MnuIGnDigif"));
  MnuParametrosDependInfo = MnuParametros->addAction(
      QStringLiteral("Librerías Vinculadas"), this, [this] { runHandler([this] { MnuParametrosDependInfoClick(); }); });
  MnuParametrosDependInfo->setObjectName(QStringLiteral("MnuParametrosDependInfo"));
  // The menus of the bar underline a hot key in every item, as the platform's menus do.
  for (QAction* top : MMnFrm->actions()) {
    // Runs after the insertion above so that "Parámetros" gets its hot keys too. Entries of the
    // bar that open no menu are skipped.
    if (QMenu* menu = top->menu()) ui::giveMenuHotkeys(*menu);
  }
  // The language definitions every client form applies: one for the process, registered by the first form.
  if (!ZLngDefiZentio()) {
    // The name is set before the object is handed over, since ZLngDefiZentio() looks it up by that
    // name. Ownership passes to the shared list, so the definitions do not belong to the form that
    // registered them.
    auto definitions = std::make_unique<language::TZLngDefi>();
    definitions->setObjectName(QString::fromLatin1(language::kZLngDefiZentio));
    data::TZListComponents::shared().Add(std::move(definitions));
  }
}

// Answers null when nothing is registered under the name or when the object found is of another
// type. GnNormaFormCreate takes null as the sign to register the definitions.
language::TZLngDefi* TfrmFormaMaestro::ZLngDefiZentio() const {
  return dynamic_cast<language::TZLngDefi*>(
      data::TZListComponents::shared().ItemByName(QString::fromLatin1(language::kZLngDefiZentio)));
}

std::vector<QObject*> TfrmFormaMaestro::applicationDataModules() {
  std::vector<QObject*> modules;
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return modules;
  // The suite's components carry no meta-object of their own; Qt's objects (translators, style hints) do.
  for (QObject* child : app->children()) {
    // The comparison is exact: a class without Q_OBJECT directly under QObject reports QObject's
    // own meta-object, while a QTranslator reports its own and is left out. Adding Q_OBJECT to a
    // data module would therefore drop it from the list, and it would no longer be translated.
    if (!child->isWidgetType() && child->metaObject() == &QObject::staticMetaObject) modules.push_back(child);
  }
  return modules;
}

void TfrmFormaMaestro::translateForCompany() {
  // Runs on every way out, including an exception from the reading or the translation, so
  // CdsTemporal is left closed and without a statement for its next user.
  const util::ScopeExit reset([this] {
    CdsTemporal.close();
    CdsTemporal.setCommandText(QString());
  });
  CdsTemporal.close();
  // The texts are read for the current program name before anything is translated, so
  // setProgramName must have been called by then. The form comes first and the data modules after
  // it.
  InicLanguage(CdsTemporal, ui::application().tag(), programName_);
  Traducir(this);
  for (QObject* module : applicationDataModules()) Traducir(module);
}

void TfrmFormaMaestro::setProgramName(const QString& name) {
  programName_ = name;
  pnlPrograma->setText(name);
}

// Null when the query button has no dataset or one that is not an SClientDataSet, so callers must
// check the result. The dataset is looked up on each call, and changing the button's dataset
// changes the answer.
data::SClientDataSet* TfrmFormaMaestro::mainDataSet() const {
  return dynamic_cast<data::SClientDataSet*>(DBQbe1->dataset());
}

int TfrmFormaMaestro::ExecRemoteFunction(const QString& FunctionName, const db::Variant& pDataIn, QString& pStError,
                                         db::Variant& pDataOut) {
  // Both outputs are emptied before the call, so a failure cannot leave the result of an earlier
  // call in them. For the same reason pDataIn and pDataOut must not be the same variant: the input
  // would be erased before it is sent.
  pStError.clear();
  pDataOut = db::Variant();
  return TFrmCliAncestro::ExecRemoteFunction(&DCOMCnction, FunctionName, pDataIn, pDataOut, pStError);
}

// Sets upper limits, not the size itself: an Alto of 600 and an Ancho of 800 allow at most 582 by
// 798. Values under 18 and 2 would give negative limits.
void TfrmFormaMaestro::CambiarTamano(int Alto, int Ancho) {
  setMaximumHeight(Alto - 18);
  setMaximumWidth(Ancho - 2);
}

// Applies the same 18-pixel reduction as CambiarTamano but leaves the width limit as it was.
void TfrmFormaMaestro::CambiarAltura(int Alto) {
  setMaximumHeight(Alto - 18);
}

void TfrmFormaMaestro::DwAsignarRptPreview(const QList<QObject*>& components) {
  auto assign = [](QObject* object) {
    if (auto* report = dynamic_cast<report::ReportComponent*>(object)) report->OnPreview = DwRptPreview;
  };
  // The search goes one level down: a report owned by a listed component is reached, one nested
  // deeper is not. Null entries are skipped, and a preview handler already set on a report is
  // replaced.
  for (QObject* component : components) {
    if (!component) continue;
    assign(component);
    for (QObject* owned : component->children()) assign(owned);
  }
}

void TfrmFormaMaestro::DwRptPreview(QWidget& previewWindow) {
  // Has to be read before the flags change, because afterwards it would be false in any case. A
  // window that was hidden stays hidden.
  const bool visible = previewWindow.isVisible();
  // setWindowFlags replaces the whole set, so the window type is carried over to keep a dialog a
  // dialog. The minimise and maximise buttons go because their hints are not listed.
  previewWindow.setWindowFlags(previewWindow.windowType() | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  previewWindow.setWindowTitle(ui::application().title());
  // Changing the flags hides a window that is already shown.
  if (visible) previewWindow.show();
}

// Only a guarded pointer is kept, so the list still belongs to whoever created it. Passing null
// unregisters it.
void TfrmFormaMaestro::setSharedLookupList(TCaptura* list) {
  sharedLookupListSlot() = list;
}

TCaptura* TfrmFormaMaestro::sharedLookupList() {
  return sharedLookupListSlot().data();
}

TCaptura& TfrmFormaMaestro::lookupList() {
  // The shared list is looked for on every call, so one registered later takes over from the
  // form's own, and the form's own serves again once the shared one is gone. Callers should ask
  // each time rather than keep the reference.
  if (TCaptura* shared = sharedLookupList()) return *shared;
  if (!ownLookupList_) ownLookupList_ = new TCaptura(this);
  return *ownLookupList_;
}

void TfrmFormaMaestro::showEvent(QShowEvent* event) {
  TFrmCliAncestro::showEvent(event);
  // Reset on every showing, unlike the start-up below, which is skipped once started_ is set.
  closed_ = false;
  if (started_) return;
  // Done here rather than in the constructor because a derived form adds its record controls after
  // this base has been built. A form whose FormCreate was called earlier returns above and does
  // not get this ordering.
  ui::orderTabsByLayout(*ScBFrm->widget());
  // The show handler: errors reach the application's handler, as every handler's do.
  try {
    // A virtual call, so a derived form's version runs. Its exceptions are caught here because Qt
    // does not support letting them escape from an event handler.
    FormCreate();
  } catch (const std::exception& error) {
    ui::application().handleException(error);
  }
}

}  // namespace zentio::framework
