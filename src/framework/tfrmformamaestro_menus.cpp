// The master form's main menu, tool buttons and their handlers that need no dataset hooks: the view toggle, the
// query button, the notes button, the print controls, the column jump list, the calculator, the flags, help, the
// about box and the linked libraries.

#include "framework/tfrmformamaestro.h"

#include "data/forms/tdlgdigiflags_service.h"
#include "framework/help_files.h"
#include "framework/master_form_glyphs.h"
#include "framework/tdlgdependinfo.h"
#include "framework/tfrmgnacerc.h"
#include "notes/tznotas.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/tzscmbcodigo.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/application.h"
#include "ui/services/external_programs.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace zentio::framework {

namespace {

// Builds the form's menu bar and tool row and holds the handlers they lead to. buildMenus and
// buildToolButtons create the controls and connect them through runHandler; the connected lambdas
// read the form's members at click time, so it does not matter which of the two builders runs
// first. Several routes meet in one handler: the QBE menu item presses the query button, and five
// print controls share EventoClickReportes. The view handlers work on one shared pair, the grid
// DBGFrm and the record view ScBFrm, which is raised over it.
QAction* item(QMenu* menu, const QString& caption, const char* name) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// The parent only owns the menu; it stays off screen until the caller passes it to addMenu. The
// menu and its menuAction carry the same object name, so a lookup by name must also ask for the
// type, QMenu or QAction.
QMenu* subMenu(QWidget* parent, const QString& caption, const char* name) {
  auto* menu = new QMenu(caption, parent);
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

// The button joins the end of the row, so the order of the calls is the order on screen from left
// to right. This overload sets no icon; buttons that have a glyph use the one below.
QToolButton* speedButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& hint) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolTip(hint);
  button->setStatusTip(hint);
  button->setAutoRaise(true);
  button->setFixedSize(28, 28);
  row->addWidget(button);
  return button;
}

QToolButton* speedButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& hint,
                         MasterFormGlyph glyph) {
  QToolButton* button = speedButton(parent, row, name, hint);
  button->setIcon(masterFormIcon(glyph));
  button->setIconSize(QSize(kSpeedButtonGlyphSize, kSpeedButtonGlyphSize));
  return button;
}

// The product image: a label that answers a click of the left button.
class ClickableImage : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> OnClick;

 protected:
  // The release must fall inside the label, so pressing the image and dragging off it before
  // letting go cancels the click. An OnClick that was never set is skipped, because calling an
  // empty std::function would throw.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick) OnClick();
  }
};

}  // namespace

// Common entry for the menu, shortcut and button connections made in this file, so a change in how
// handlers are run is made here once.
void TfrmFormaMaestro::runHandler(const std::function<void()>& handler) {
  ui::guarded(handler);
}

void TfrmFormaMaestro::buildMenus() {
  MMnFrm = new QMenuBar(this);
  MMnFrm->setObjectName(QStringLiteral("MMnFrm"));
  // Keeps the bar inside the form's own window on platforms that would otherwise move it to a
  // system-wide menu bar.
  MMnFrm->setNativeMenuBar(false);

  Archivo1 = subMenu(MMnFrm, QStringLiteral("&Archivo"), "Archivo1");
  Imprimir3 = item(Archivo1, QStringLiteral("Presentacion Preliminar"), "Imprimir3");
  PrepararPgina1 = item(Archivo1, QStringLiteral("Preparar Página ..."), "PrepararPgina1");
  Imprimir1 = item(Archivo1, QStringLiteral("Imprimir ..."), "Imprimir1");
  GenerarReportes1 = item(Archivo1, QStringLiteral("Generar Reportes"), "GenerarReportes1");
  MMnFrm->addMenu(Archivo1);

  Edicion1 = subMenu(MMnFrm, QStringLiteral("&Edición"), "Edicion1");
  Cortar1 = item(Edicion1, QStringLiteral("Cortar Registro"), "Cortar1");
  // Starts hidden but is connected below like its neighbours, so showing it needs no further
  // wiring.
  Cortar1->setVisible(false);
  Copiar1 = item(Edicion1, QStringLiteral("Copiar Registro"), "Copiar1");
  Pegar1 = item(Edicion1, QStringLiteral("Pegar Registro"), "Pegar1");
  Edicion1->addSeparator();
  QBE1 = item(Edicion1, QStringLiteral("QBE"), "QBE1");
  Tabla1 = item(Edicion1, QStringLiteral("Tabla"), "Tabla1");
  Edicion1->addSeparator();
  BorradoenGrupo1 = subMenu(Edicion1, QStringLiteral("Borrado en Grupo"), "BorradoenGrupo1");
  LogRegistro1 = item(BorradoenGrupo1, QStringLiteral("Log Registro"), "LogRegistro1");
  LogGeneral1 = item(BorradoenGrupo1, QStringLiteral("Log General"), "LogGeneral1");
  Edicion1->addMenu(BorradoenGrupo1);
  ActualizacionenGrupo1 = subMenu(Edicion1, QStringLiteral("Actualizacion en Grupo"), "ActualizacionenGrupo1");
  LogRegistro2 = item(ActualizacionenGrupo1, QStringLiteral("Log Registro"), "LogRegistro2");
  LogGeneral2 = item(ActualizacionenGrupo1, QStringLiteral("Log General"), "LogGeneral2");
  Edicion1->addMenu(ActualizacionenGrupo1);
  DeshacerGrupo1 = item(Edicion1, QStringLiteral("Deshacer Último Cambio en Grupo"), "DeshacerGrupo1");
  MMnFrm->addMenu(Edicion1);

  Exportar1 = subMenu(MMnFrm, QStringLiteral("E&xportar"), "Exportar1");
  Texto1 = item(Exportar1, QStringLiteral("Texto"), "Texto1");
  MnuIExportXML = item(Exportar1, QStringLiteral("XML"), "MnuIExportXML");
  MMnFrm->addMenu(Exportar1);

  // Filled at start-up with the tools of the installation.
  Correo1 = subMenu(MMnFrm, QStringLiteral("Herramientas"), "Correo1");
  MMnFrm->addMenu(Correo1);

  N1 = subMenu(MMnFrm, QStringLiteral("?"), "N1");
  Ayuda1 = item(N1, QStringLiteral("Ayuda"), "Ayuda1");
  N1->addSeparator();
  zzz1 = item(N1, QStringLiteral("Calculadora"), "zzz1");
  N1->addSeparator();
  AcercadeZentiO1 = item(N1, QStringLiteral("Acerca de ZentiO"), "AcercadeZentiO1");
  MMnFrm->addMenu(N1);
  // Ctrl+F1 opens the "?" menu from anywhere on the form.
  auto* helpKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F1), this);
  helpKey->setObjectName(QStringLiteral("N1Shortcut"));
  // Activating the menu's action on the bar pops the menu open, as a click on its title would.
  connect(helpKey, &QShortcut::activated, this,
          [this] { runHandler([this] { MMnFrm->setActiveAction(N1->menuAction()); }); });

  // A plain action on the bar with no drop-down behind it; the session start receives it as part
  // of its screen.
  InfoBde = MMnFrm->addAction(QStringLiteral("InfoBde"));
  InfoBde->setObjectName(QStringLiteral("InfoBde"));

  // In these connections the form is the context object, so they end with it and no lambda can run
  // on a destroyed form.
  connect(QBE1, &QAction::triggered, this, [this] { runHandler([this] { QBE1Click(); }); });
  connect(Tabla1, &QAction::triggered, this, [this] { runHandler([this] { Tabla1Click(); }); });
  connect(zzz1, &QAction::triggered, this, [this] { runHandler([this] { zzz1Click(); }); });
  connect(Ayuda1, &QAction::triggered, this, [this] { runHandler([this] { Ayuda1Click(); }); });
  connect(AcercadeZentiO1, &QAction::triggered, this, [this] { runHandler([this] { AcercadeZentiO1Click(); }); });
  // The print entries pass themselves as the sender, because EventoClickReportes picks the saved
  // handler by comparing that pointer.
  connect(Imprimir3, &QAction::triggered, this, [this] { runHandler([this] { EventoClickReportes(Imprimir3); }); });
  connect(Imprimir1, &QAction::triggered, this, [this] { runHandler([this] { EventoClickReportes(Imprimir1); }); });
  connect(PrepararPgina1, &QAction::triggered, this,
          [this] { runHandler([this] { EventoClickReportes(PrepararPgina1); }); });
  connect(Cortar1, &QAction::triggered, this, [this] { runHandler([this] { SpbCortarClick(); }); });
  connect(Copiar1, &QAction::triggered, this, [this] { runHandler([this] { spCopiarClick(); }); });
  connect(Pegar1, &QAction::triggered, this, [this] { runHandler([this] { SpbPegarClick(); }); });
  connect(LogRegistro1, &QAction::triggered, this, [this] { runHandler([this] { LogRegistro1Click(); }); });
  connect(LogGeneral1, &QAction::triggered, this, [this] { runHandler([this] { LogGeneral1Click(); }); });
  connect(LogRegistro2, &QAction::triggered, this, [this] { runHandler([this] { LogRegistro2Click(); }); });
  connect(LogGeneral2, &QAction::triggered, this, [this] { runHandler([this] { LogGeneral2Click(); }); });
  connect(DeshacerGrupo1, &QAction::triggered, this, [this] { runHandler([this] { DeshacerCambioGrupoClick(); }); });
}

// Fills the row from left to right in the order of the calls. The navigator and the notes button
// are given the addresses of the form's own dtsFrm and DCOMCnction, so those members must outlive
// them.
void TfrmFormaMaestro::buildToolButtons(QWidget* bar) {
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(1);

  ZNvgdrFrm = new ui::TZNavegador(bar);
  ZNvgdrFrm->setObjectName(QStringLiteral("ZNvgdrFrm"));
  ZNvgdrFrm->setDataSource(&dtsFrm);
  // Nine buttons are named here, and the minimum width set below counts on that: 9 * 24 gives 216
  // pixels. Adding a button to the set means raising the 9 as well.
  ZNvgdrFrm->setVisibleButtons({ui::NavigateBtn::nbFirst, ui::NavigateBtn::nbPrior, ui::NavigateBtn::nbNext,
                                ui::NavigateBtn::nbLast, ui::NavigateBtn::nbInsert, ui::NavigateBtn::nbDelete,
                                ui::NavigateBtn::nbEdit, ui::NavigateBtn::nbPost, ui::NavigateBtn::nbCancel});
  // Closes the link in the other direction: the navigator already knows its data source, and now
  // the data source knows its navigator.
  dtsFrm.setSNavigator(ZNvgdrFrm);
  // The navigator shares its own width among the buttons the rights leave visible, so it is given the width of
  // the nine the form starts with; without one the row would squeeze it away.
  ZNvgdrFrm->setMinimumWidth(9 * 24);
  row->addWidget(ZNvgdrFrm);

  DBQbe1 = new qbe::TZSDBQbe(bar);
  DBQbe1->setObjectName(QStringLiteral("DBQbe1"));
  DBQbe1->setPermiteFiltro(true);
  DBQbe1->setFixedSize(28, 28);
  // The form's own handler runs in place of the button's press, so that it can check and prepare first.
  connect(DBQbe1, &QToolButton::clicked, this, [this] { runHandler([this] { DBQbe1Click(); }); });
  row->addWidget(DBQbe1);

  NotasZentio = new notes::TZNotas(bar);
  NotasZentio->setObjectName(QStringLiteral("NotasZentio"));
  NotasZentio->setServidor(&DCOMCnction);
  // The host's part of the button's press: nothing of a record being typed may be left behind for the notes.
  NotasZentio->OnClick = [this](notes::TZNotas&) { checkPendingChanges(); };
  row->addWidget(NotasZentio);

  SpdBttnCorreo = speedButton(bar, row, "SpdBttnCorreo", QStringLiteral("Correo Electrónico"), MasterFormGlyph::Correo);
  SpeedButton2 =
      speedButton(bar, row, "SpeedButton2", QStringLiteral("Copiar Registro"), MasterFormGlyph::CopiarRegistro);
  SpeedButton4 =
      speedButton(bar, row, "SpeedButton4", QStringLiteral("Pegar Registro"), MasterFormGlyph::PegarRegistro);
  spbReporte =
      speedButton(bar, row, "spbReporte", QStringLiteral("Imprimir Reporte"), MasterFormGlyph::ImprimirReporte);
  spbPreview = speedButton(bar, row, "spbPreview", QStringLiteral("Presentación Preliminar"),
                           MasterFormGlyph::PresentacionPreliminar);
  SpeedButton1 = speedButton(bar, row, "SpeedButton1", QStringLiteral("Forma / Tabla"), MasterFormGlyph::FormaTabla);
  SpdBttnGraph =
      speedButton(bar, row, "SpdBttnGraph", QStringLiteral("Cubo / Gráficas"), MasterFormGlyph::CuboGraficas);
  SpdBttnReportes = speedButton(bar, row, "SpdBttnReportes", QStringLiteral("Reportes Dinámicos"),
                                MasterFormGlyph::ReportesDinamicos);
  SpBAyuda =
      speedButton(bar, row, "SpBAyuda", QStringLiteral("Combinación con Word"), MasterFormGlyph::CombinacionWord);
  SpExportaExcel =
      speedButton(bar, row, "SpExportaExcel", QStringLiteral("Exportar Excel"), MasterFormGlyph::ExportarExcel);
  spAccessExport =
      speedButton(bar, row, "spAccessExport", QStringLiteral("Exportar MS Access"), MasterFormGlyph::ExportarAccess);
  // These two have neither glyph nor hint and are hidden at once. A hidden widget takes no room in
  // the layout, so they leave no gap, yet they keep their place in the row if they are shown.
  SBReglas = speedButton(bar, row, "SBReglas", QString());
  SBReglas->setVisible(false);
  SBReglasInactivo = speedButton(bar, row, "SBReglasInactivo", QString());
  SBReglasInactivo->setVisible(false);
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { runHandler([this] { SpeedButton1Click(); }); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { runHandler([this] { SpeedButton2Click(); }); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { runHandler([this] { SpeedButton4Click(); }); });
  connect(spbReporte, &QToolButton::clicked, this, [this] { runHandler([this] { EventoClickReportes(spbReporte); }); });
  connect(spbPreview, &QToolButton::clicked, this, [this] { runHandler([this] { EventoClickReportes(spbPreview); }); });
  connect(SpdBttnReportes, &QToolButton::clicked, this, [this] { runHandler([this] { SpdBttnReportesClick(); }); });

  // Saved filters and the audit-date filter.
  ToolBar1 = new QToolBar(bar);
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  TBtnFiltro = new QToolButton(ToolBar1);
  TBtnFiltro->setObjectName(QStringLiteral("TBtnFiltro"));
  // Splits the button in two: the face emits its own click, and only the arrow beside it opens
  // PpFiltro.
  TBtnFiltro->setPopupMode(QToolButton::MenuButtonPopup);
  PpFiltro = new QMenu(TBtnFiltro);
  PpFiltro->setObjectName(QStringLiteral("PpFiltro"));
  TBtnFiltro->setMenu(PpFiltro);
  ToolBar1->addWidget(TBtnFiltro);
  row->addWidget(ToolBar1);
  PnlFiltQbe = new QFrame(bar);
  PnlFiltQbe->setObjectName(QStringLiteral("PnlFiltQbe"));
  row->addWidget(PnlFiltQbe);
  SpFiltroFecha = speedButton(bar, row, "SpFiltroFecha", QString());
  PnlFecFilt = new QFrame(bar);
  PnlFecFilt->setObjectName(QStringLiteral("PnlFecFilt"));
  PnlFecFilt->hide();
  row->addWidget(PnlFecFilt);
  buildDateFilter();

  // The stretch takes up the spare width, which pushes the company selector and the product image
  // to the right edge.
  row->addStretch(1);
  cmbEmpresa = new ui::TZsCmbCodigo(bar);
  cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
  QFont bold = cmbEmpresa->font();
  bold.setBold(true);
  cmbEmpresa->setFont(bold);
  QPalette palette = cmbEmpresa->palette();
  // Text and Base colour an editable field, ButtonText and Button a closed list in the styles that
  // draw it like a button. Setting both pairs keeps navy on the info background in either case.
  palette.setColor(QPalette::Text, QColor(0, 0, 128));
  palette.setColor(QPalette::ButtonText, QColor(0, 0, 128));
  palette.setColor(QPalette::Base, ui::toQColor(ui::colors::clInfoBk));
  palette.setColor(QPalette::Button, ui::toQColor(ui::colors::clInfoBk));
  cmbEmpresa->setPalette(palette);
  row->addWidget(cmbEmpresa);

  PnlZentiO = new QFrame(bar);
  PnlZentiO->setObjectName(QStringLiteral("PnlZentiO"));
  auto* imageRow = new QHBoxLayout(PnlZentiO);
  imageRow->setContentsMargins(0, 0, 0, 0);
  auto* image = new ClickableImage(PnlZentiO);
  // Set through the local pointer because OnClick belongs to ClickableImage, a type known only
  // inside this file; the ImgZentiO member sees the label through a base type.
  image->OnClick = [this] { runHandler([this] { ImgZentiOClick(); }); };
  ImgZentiO = image;
  ImgZentiO->setObjectName(QStringLiteral("ImgZentiO"));
  ImgZentiO->setPixmap(productImage(ImgZentiO->font(), QString::fromLatin1(kProductLabel)));
  ImgZentiO->setToolTip(QString::fromLatin1(kProductLabel));
  ImgZentiO->setAccessibleName(QString::fromLatin1(kProductLabel));
  ImgZentiO->setCursor(Qt::PointingHandCursor);
  imageRow->addWidget(ImgZentiO);
  row->addWidget(PnlZentiO);
}

// StrongFocus accepts both Tab and click, ClickFocus only the click. Two calls bring back the
// first state: StrongFocus becomes ClickFocus, then StrongFocus again. A policy other than these
// two becomes StrongFocus on the first call.
void TfrmFormaMaestro::toggleGridTabStop() {
  // A tab stop decides only whether Tab reaches the grid: a click always gives it the keyboard, so that its keys
  // (arrows, typing) work wherever the tab stop stands.
  DBGFrm->setFocusPolicy(DBGFrm->focusPolicy() == Qt::StrongFocus ? Qt::ClickFocus : Qt::StrongFocus);
}

// Switches between grid and record view and gives the keyboard to the one now in front. The grid
// is not hidden when the record view opens; the record view is raised over it, so hiding the
// record view uncovers the grid.
void TfrmFormaMaestro::SpeedButton1Click() {
  toggleGridTabStop();
  if (ScBFrm->isVisible()) {
    ScBFrm->hide();
    DBGFrm->show();
    DBGFrm->setFocus();
  } else {
    ScBFrm->show();
    ScBFrm->raise();
    ScBFrm->setFocus();
  }
}

// Menu counterpart of the toggle button that changes only the record view's visibility; it leaves
// the focus and the grid's tab stop as they are.
void TfrmFormaMaestro::Tabla1Click() {
  ScBFrm->setVisible(!ScBFrm->isVisible());
  if (ScBFrm->isVisible()) ScBFrm->raise();
}

// Goes through the button's own click, so the menu item takes the same route into DBQbe1Click and
// does nothing while the button is disabled.
void TfrmFormaMaestro::QBE1Click() {
  DBQbe1->click();
}

// Settles the record being edited first, then brings the grid to the front and starts the query
// over it. Bandera is set at start-up, so the submenus are refreshed by the first query only.
void TfrmFormaMaestro::DBQbe1Click() {
  checkPendingChanges();
  if (Bandera) {
    // The stored items of the reports, graphs and merge submenus come with the first query.
    Bandera = false;
    // Bandera is already cleared at this point, so a refresh that throws is not tried again by the
    // next query.
    refreshToolSubmenus();
  }
  toggleGridTabStop();
  ScBFrm->hide();
  DBGFrm->setFocus();
  // This is the component's own Click, not the click of the Qt button: the latter would emit
  // clicked and enter this handler again.
  DBQbe1->Click();
  // A scrolling view paints its cells on the viewport, so the repaint is asked of that widget and
  // not of the grid itself.
  DBGFrm->viewport()->update();
}

void TfrmFormaMaestro::NotasZentioClick() {
  // The button's press runs the pending-changes check first, as its host handler.
  NotasZentio->Click();
}

// Runs the handler saved for the control that was pressed, after the pending-changes check. The
// slots are read at each press, so one filled after the menus were built still takes effect. An
// unknown sender or an empty slot ends after the check.
void TfrmFormaMaestro::EventoClickReportes(QObject* sender) {
  checkPendingChanges();
  // Points at the slot instead of copying the function; null means the sender is none of the five
  // controls.
  const std::function<void()>* saved = nullptr;
  if (sender == spbPreview) saved = &savedPreview_;
  if (sender == spbReporte) saved = &savedReporte_;
  if (sender == Imprimir3) saved = &savedImprimir3_;
  if (sender == Imprimir1) saved = &savedImprimir1_;
  if (sender == PrepararPgina1) saved = &savedPreparar_;
  if (saved && *saved) (*saved)();
}

// Can be called again whenever the columns change: the old items are removed and deleted, while
// the separator is made once and kept, so repeated calls do not pile up separators.
void TfrmFormaMaestro::buildColumnJumpList() {
  for (QAction* action : jumpItems_) {
    PpMGrilla->removeAction(action);
    delete action;
  }
  // The list still holds the pointers deleted above, so it must be emptied before new items go in.
  jumpItems_.clear();
  if (!jumpSeparator_) jumpSeparator_ = PpMGrilla->addSeparator();
  QStringList titles;
  for (int c = 0; c < DBGFrm->model()->columnCount(); ++c) {
    titles << DBGFrm->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  }
  // Compares by the user's locale rather than by character code, under which a title such as
  // "Área" would come after "Zona".
  std::sort(titles.begin(), titles.end(),
            [](const QString& a, const QString& b) { return QString::localeAwareCompare(a, b) < 0; });
  for (const QString& title : titles) {
    // A literal "&" in a title is doubled so that the menu shows it instead of taking it as a hot key.
    QString caption = title;
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action = PpMGrilla->addAction(caption);
    // Passes the menu text, not the raw title, so SetupColumnaGrilla has to undo the doubling. The
    // title "R&D" is shown through the caption "R&&D"; one "&" is taken out there and "R&D" is
    // found again.
    connect(action, &QAction::triggered, this,
            [this, action] { runHandler([this, action] { SetupColumnaGrilla(action->text()); }); });
    jumpItems_ << action;
  }
}

// Moves the grid's current cell to the column whose title matches the caption. Both sides are
// trimmed and the match is case-sensitive; of two columns with the same title the first one wins,
// and with no match the current cell stays where it is.
void TfrmFormaMaestro::SetupColumnaGrilla(const QString& caption) {
  QString title = caption.trimmed();
  const qsizetype amp = title.indexOf(QLatin1Char('&'));
  if (amp >= 0) title.remove(amp, 1);
  for (int c = 0; c < DBGFrm->model()->columnCount(); ++c) {
    if (DBGFrm->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().trimmed() == title) {
      // Keeps the current row, so from row 7 the jump lands on row 7 of the new column. With no
      // current cell the row is -1, which is raised to 0, the first row.
      const int row = std::max(DBGFrm->currentIndex().row(), 0);
      DBGFrm->setCurrentIndex(DBGFrm->model()->index(row, c));
      return;
    }
  }
}

void TfrmFormaMaestro::zzz1Click() {
  ui::ExternalPrograms::start(QStringLiteral("Calc.exe"), {});
}

// CdsTemporal is also the scratch dataset handed to the company selector, so no code should expect
// its contents to last between uses.
void TfrmFormaMaestro::Ayuda1Click() {
  HelpFiles::Ayuda1Click(CdsTemporal, programName_);
}

// The server's version and date are those the apply step copied from the login answer; the
// client's come straight from the session values.
void TfrmFormaMaestro::AcercadeZentiO1Click() {
  TFrmGnAcerc::Mostrar(this, NotasZentio->tituloForma(), programName_, gStSvrVersion, gStSvrDate,
                       session_.clientVersion, session_.clientDate);
}

void TfrmFormaMaestro::MnuParametrosDependInfoClick() {
  TDlgDependInfo::Mostrar(this);
}

// gLsDigiflags is cleared at start-up and refilled by the company selector, so before a company
// has supplied any flags the item opens nothing.
void TfrmFormaMaestro::MnuIGnDigifClick() {
  if (gLsDigiflags.isEmpty()) return;
  data::showDigiflags(this, gLsDigiflags, &DCOMCnction);
}

}  // namespace zentio::framework
