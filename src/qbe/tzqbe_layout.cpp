// The dialog's controls, named as the system names them, and their wiring.

#include "qbe/core/qbe_operators.h"
#include "qbe/qbe_expression_delegate.h"
#include "qbe/tzqbe.h"
#include "ui/controls/tzsfecha.h"
#include "ui/services/application.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zentio::qbe {

namespace {

// Creates the dialog's widgets and connects their signals to the methods that do the work.
// buildGeneralPage and buildFilterPage fill the pages held in TbsGeneral and TbsConsultas;
// buildMenus hooks the operator menu to the delegates and the saved-query list they create, so it
// has to run after both. Actions that may throw, such as the file work of the saved queries, go
// through guarded, while simpler ones are connected directly. Many widgets are created without a
// parent and get one when their layout takes them in.
const QString kGridHint = QStringLiteral("Indique aquí las condiciones o filtros para realizar la consulta");

// Hands back the same pointer with its own type, so a widget can be created, named and stored in a
// typed field in one expression.
template <typename W>
W* named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

QPushButton* button(const QString& caption, const char* name) {
  auto* b = named(new QPushButton(caption), name);
  // Enter belongs to the dialog: it accepts it wherever the focus is.
  b->setAutoDefault(false);
  return b;
}

QToolButton* arrowButton(Qt::ArrowType arrow, const char* name) {
  auto* b = named(new QToolButton, name);
  b->setArrowType(arrow);
  return b;
}

}  // namespace

// The saved-query list's two images: a query, and the query being shown.
QIcon TZQBE::queryImage(bool shown) {
  QPixmap pixmap(16, 16);
  // A new pixmap has undefined content, so it is cleared before the sheet is drawn; what lies
  // outside the sheet stays transparent.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setPen(QColor(0, 0, 128));
  // The fill alone tells the two images apart: yellow for the query being shown, white for the
  // others. markShown redraws the icons of the whole list with it.
  p.setBrush(shown ? QColor(255, 220, 0) : QColor(255, 255, 255));
  p.drawRect(2, 1, 11, 13);
  p.drawLine(4, 5, 11, 5);
  p.drawLine(4, 8, 11, 8);
  // The painter is ended first, so that none is active on the pixmap when the icon copies it.
  p.end();
  return QIcon(pixmap);
}

namespace {

// Runs a user action; its errors go to the application's error handler, as every user action's do.
template <typename F>
void guarded(F&& action) {
  // Qt does not support exceptions leaving a slot, so they are stopped here. Whatever does not
  // derive from std::exception still passes through.
  try {
    action();
  } catch (const std::exception& e) {
    ui::application().handleException(e);
  }
}

}  // namespace

// Builds the search line, the criteria grid, the ordering box and the saved-query box. GrdQbe
// starts without rows here, and criteriaDelegate_ and LvwConsultas are kept for buildMenus to
// connect.
void TZQBE::buildGeneralPage() {
  TbsGeneral = named(new QWidget, "TbsGeneral");
  auto* layout = new QVBoxLayout(TbsGeneral);

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Buscar :")));
  EdtBuscar = named(new QLineEdit, "EdtBuscar");
  EdtBuscar->setToolTip(toolTip());
  // Runs at every change of the text, so the grid follows the typing; search ignores an empty box.
  connect(EdtBuscar, &QLineEdit::textChanged, this, [this](const QString& text) { search(text); });
  top->addWidget(EdtBuscar, 1);
  CmbOperadores = named(new QComboBox, "CmbOperadores");
  // The entries follow the order of qbeOperators, because operatorChosen uses the combo index
  // directly as an index into that table.
  for (const QbeOperator& op : qbeOperators()) CmbOperadores->addItem(operatorEntryText(op));
  // Adding the first entry makes it current; -1 lets the combo start with nothing chosen.
  CmbOperadores->setCurrentIndex(-1);
  // activated comes from a user's choice, even of the entry already current, and not from
  // setCurrentIndex. The same operator can therefore be applied to one row after another.
  connect(CmbOperadores, &QComboBox::activated, this, [this](int index) { operatorChosen(index); });
  top->addWidget(CmbOperadores, 1);
  BtnLimpiar = button(QStringLiteral("Limpiar"), "BtnLimpiar");
  connect(BtnLimpiar, &QPushButton::clicked, this, [this] { limpiar(); });
  top->addWidget(BtnLimpiar);
  layout->addLayout(top);

  auto* middle = new QHBoxLayout;
  // Columns by index: 0 is the description that search looks through, 1 the expression, 2 the type
  // whose double-click opens the calendar on date rows, 3 the field reference used as the key in
  // saved queries and in the ordering list. The methods address them by these numbers, so the
  // order must not change.
  GrdQbe = named(new QTableWidget(0, 4), "GrdQbe");
  GrdQbe->setHorizontalHeaderLabels({QStringLiteral("DESCRIPCION"), QStringLiteral("EXPRESION QBE"),
                                     QStringLiteral("TIPO"), QStringLiteral("CAMPO")});
  for (const auto& [column, width] : {std::pair{0, 180}, {1, 200}, {2, 29}, {3, 97}})
    GrdQbe->setColumnWidth(column, width);
  GrdQbe->verticalHeader()->hide();
  GrdQbe->setSelectionMode(QAbstractItemView::SingleSelection);
  // A double-click on a cell has its own meaning (field reference, date picker): typing or F2 edits.
  GrdQbe->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::SelectedClicked);
  GrdQbe->setToolTip(kGridHint);
  GrdQbe->setContextMenuPolicy(Qt::CustomContextMenu);
  // setItemDelegate does not take ownership of the delegate. The pointer is kept in a field as
  // well, since buildMenus sets its callbacks.
  criteriaDelegate_ = new QbeExpressionDelegate(GrdQbe);
  GrdQbe->setItemDelegate(criteriaDelegate_);
  connect(GrdQbe, &QTableWidget::cellDoubleClicked, this,
          [this](int row, int column) { guarded([&] { cellDoubleClicked(row, column); }); });
  // For a scroll area the position is given in viewport coordinates, so the viewport does the
  // mapping; the grid itself would be off by its header.
  connect(GrdQbe, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { showOperatorMenu(GrdQbe, GrdQbe->viewport()->mapToGlobal(pos)); });
  middle->addWidget(GrdQbe, 3);

  auto* side = new QVBoxLayout;
  auto* order = named(new QGroupBox(QStringLiteral("Ordenamiento")), "GrpOrden");
  auto* orderLayout = new QVBoxLayout(order);
  LstOrden = named(new QListWidget, "LstOrden");
  orderLayout->addWidget(LstOrden);
  auto* orderButtons = new QHBoxLayout;
  BtnOrdenar = button(QStringLiteral("Ordenar"), "BtnOrdenar");
  connect(BtnOrdenar, &QPushButton::clicked, this, [this] { ordenar(); });
  RbtAsc = named(new QRadioButton(QStringLiteral("Asc")), "RbtAsc");
  RbtDesc = named(new QRadioButton(QStringLiteral("Desc")), "RbtDesc");
  RbtAsc->setChecked(true);
  // Both buttons share a parent and exclude each other, so a change in either direction toggles
  // RbtAsc once and one connection is enough. RbtDesc already has its new state by then, and
  // orderChoiceChanged reads that one.
  connect(RbtAsc, &QRadioButton::toggled, this, [this] { orderChoiceChanged(); });
  BtnSubir = arrowButton(Qt::UpArrow, "BtnSubir");
  BtnBajar = arrowButton(Qt::DownArrow, "BtnBajar");
  BtnBorrarOrden = named(new QToolButton, "BtnBorrarOrden");
  BtnBorrarOrden->setText(QStringLiteral("X"));
  connect(BtnSubir, &QToolButton::clicked, this, [this] { moveOrderItem(-1); });
  connect(BtnBajar, &QToolButton::clicked, this, [this] { moveOrderItem(1); });
  connect(BtnBorrarOrden, &QToolButton::clicked, this, [this] { removeOrderItem(); });
  for (QWidget* w : std::initializer_list<QWidget*>{BtnOrdenar, RbtAsc, RbtDesc, BtnSubir, BtnBajar, BtnBorrarOrden})
    orderButtons->addWidget(w);
  orderLayout->addLayout(orderButtons);
  side->addWidget(order, 1);

  auto* saved = named(new QGroupBox(QStringLiteral("Consultas")), "GrpConsultas");
  auto* savedLayout = new QVBoxLayout(saved);
  LvwConsultas = named(new QListWidget, "LvwConsultas");
  LvwConsultas->setContextMenuPolicy(Qt::CustomContextMenu);
  // A click loads the query at once. itemClicked is not emitted when code changes the current
  // item, so nuevaConsulta can select its new entry without reading it back from the file.
  connect(LvwConsultas, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { guarded([&] { loadItem(item); }); });
  savedLayout->addWidget(LvwConsultas);
  auto* savedButtons = new QHBoxLayout;
  BtnNuevaConsulta = button(QStringLiteral("Nueva Consulta"), "BtnNuevaConsulta");
  BtnAnteriorConsulta = button(QStringLiteral("Anterior Consulta"), "BtnAnteriorConsulta");
  BtnSiguienteConsulta = button(QStringLiteral("Siguiente Consulta"), "BtnSiguienteConsulta");
  BtnBorrarConsulta = button(QStringLiteral("Borrar Consulta"), "BtnBorrarConsulta");
  // These four work on query files or load from them, and an error there must reach the
  // application's handler.
  connect(BtnNuevaConsulta, &QPushButton::clicked, this, [this] { guarded([this] { nuevaConsulta(); }); });
  connect(BtnAnteriorConsulta, &QPushButton::clicked, this, [this] { guarded([this] { consultaAnterior(); }); });
  connect(BtnSiguienteConsulta, &QPushButton::clicked, this, [this] { guarded([this] { consultaSiguiente(); }); });
  connect(BtnBorrarConsulta, &QPushButton::clicked, this, [this] { guarded([this] { borrarConsulta(); }); });
  for (QWidget* w :
       std::initializer_list<QWidget*>{BtnNuevaConsulta, BtnAnteriorConsulta, BtnSiguienteConsulta, BtnBorrarConsulta})
    savedButtons->addWidget(w);
  savedLayout->addLayout(savedButtons);
  side->addWidget(saved, 1);
  middle->addLayout(side, 2);
  layout->addLayout(middle, 1);

  // Unbound and hidden: double-clicking a date row's type presses it.
  ZsFecha = named(new ui::TZsFecha(TbsGeneral), "ZsFecha1");
  ZsFecha->hide();
  // dateChosen reads the date from ZsFecha itself, so the argument goes unused. The row it writes
  // to is the one cellDoubleClicked holds in dateRow_ during the press.
  ZsFecha->OnClick = [this](ui::TZsFecha&) { dateChosen(); };
}

// Builds a two-column grid with one row per description, disabled at first. The caller still has
// to install a QbeExpressionDelegate, which insertarOperador casts to without a check.
QTableWidget* TZQBE::buildFilterGrid(const QString& name, const QStringList& descriptions) {
  auto* grid = new QTableWidget(static_cast<int>(descriptions.size()), 2);
  grid->setObjectName(name);
  grid->setHorizontalHeaderLabels({QStringLiteral("DESCRIPCION"), QStringLiteral("EXPRESION QBE")});
  grid->verticalHeader()->hide();
  grid->setColumnWidth(0, 180);
  // Here a double-click edits, as these grids have no field reference or calendar that would need
  // it.
  grid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);
  grid->setContextMenuPolicy(Qt::CustomContextMenu);
  for (int row = 0; row < descriptions.size(); ++row) {
    auto* description = new QTableWidgetItem(descriptions.at(row));
    // Without the editable flag the description can be selected but not changed.
    description->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid->setItem(row, 0, description);
    // Each row needs an item in column 1 from the start: limpiar, insertarOperador and
    // connectFilterBox use item(row, 1) without testing for null.
    grid->setItem(row, 1, new QTableWidgetItem);
  }
  // Matches the unticked filter box. insertarOperador also refuses a disabled grid, so no operator
  // gets into an inactive filter.
  grid->setEnabled(false);
  connect(grid, &QWidget::customContextMenuRequested, this,
          [this, grid](const QPoint& pos) { showOperatorMenu(grid, grid->viewport()->mapToGlobal(pos)); });
  return grid;
}

// Builds the status boxes and the two filter tabs, each tab with a check box that switches its
// grid on, then the notes and the page's own accept and cancel buttons.
void TZQBE::buildFilterPage() {
  TbsConsultas = named(new QWidget, "TbsConsultas");
  auto* layout = new QVBoxLayout(TbsConsultas);

  GrpFiltro = named(new QGroupBox(QStringLiteral("  Realizar Filtro por  ")), "GrpFiltro");
  auto* statusLayout = new QHBoxLayout(GrpFiltro);
  // The position in this table is the index in estados_: "Activos" is 0 and "Beneficiarios" is 4.
  // Reordering the captions changes what each index stands for, and estados_ must have room for
  // all five.
  const std::array<std::pair<const char*, const char*>, 5> states = {{{"Activos", "ChkActivos"},
                                                                      {"Inactivos", "ChkInactivos"},
                                                                      {"Pensionados", "ChkPensionados"},
                                                                      {"Jubilados", "ChkJubilados"},
                                                                      {"Beneficiarios", "ChkBeneficiarios"}}};
  for (std::size_t i = 0; i < states.size(); ++i) {
    estados_[i] = named(new QCheckBox(QLatin1String(states[i].first)), states[i].second);
    statusLayout->addWidget(estados_[i]);
  }
  layout->addWidget(GrpFiltro);

  PgcFiltros = named(new QTabWidget, "PgcFiltros");
  TbsContratos = named(new QWidget, "TbsContratos");
  auto* contracts = new QVBoxLayout(TbsContratos);
  ChkFiltroContr = named(new QCheckBox(QStringLiteral("Realizar Filtros")), "ChkFiltroContr");
  // These grids have no field column as GrdQbe has, so a row is told by its position and caption:
  // "Cargo" is row 0, "Código Nivel 1" row 11 and "Fecha de Contrato" row 19. A row inserted in
  // between shifts all the later ones.
  GrdContratos = buildFilterGrid(QStringLiteral("GrdContratos"), {QStringLiteral("Cargo"),
                                                                  QStringLiteral("Centro de Costo"),
                                                                  QStringLiteral("Centro de Trabajo"),
                                                                  QStringLiteral("Area de Riesgo"),
                                                                  QStringLiteral("Grupo de Prototipos"),
                                                                  QStringLiteral("Clase de Nómina"),
                                                                  QStringLiteral("Tipo de Contrato"),
                                                                  QStringLiteral("Tipo de Salario"),
                                                                  QStringLiteral("Forma de Pago"),
                                                                  QStringLiteral("Arbol"),
                                                                  QStringLiteral("Identificador de Arbol"),
                                                                  QStringLiteral("Código Nivel 1"),
                                                                  QStringLiteral("Código Nivel 2"),
                                                                  QStringLiteral("Código Nivel 3"),
                                                                  QStringLiteral("Código Nivel 4"),
                                                                  QStringLiteral("Código Nivel 5"),
                                                                  QStringLiteral("Código Nivel 6"),
                                                                  QStringLiteral("Código Nivel 7"),
                                                                  QStringLiteral("Dependencia"),
                                                                  QStringLiteral("Fecha de Contrato")});
  contractDelegate_ = new QbeExpressionDelegate(GrdContratos);
  GrdContratos->setItemDelegate(contractDelegate_);
  contracts->addWidget(ChkFiltroContr);
  contracts->addWidget(GrdContratos);
  PgcFiltros->addTab(TbsContratos, QStringLiteral("Contratos"));

  TbsBiodata = named(new QWidget, "TbsBiodata");
  auto* biodata = new QVBoxLayout(TbsBiodata);
  ChkFiltroEmple = named(new QCheckBox(QStringLiteral("Realizar Filtros")), "ChkFiltroEmple");
  // Again the order counts: "Nombres" is row 0 and "Estado Civil" row 7.
  GrdBiodata =
      buildFilterGrid(QStringLiteral("GrdBiodata"),
                      {QStringLiteral("Nombres"), QStringLiteral("Apellidos"), QStringLiteral("Tipo de Documento"),
                       QStringLiteral("Código Interno"), QStringLiteral("Sexo"), QStringLiteral("Nacionalidad"),
                       QStringLiteral("Fecha de Nacimiento"), QStringLiteral("Estado Civil")});
  biodataDelegate_ = new QbeExpressionDelegate(GrdBiodata);
  GrdBiodata->setItemDelegate(biodataDelegate_);
  biodata->addWidget(ChkFiltroEmple);
  biodata->addWidget(GrdBiodata);
  PgcFiltros->addTab(TbsBiodata, QStringLiteral("Biodata"));
  layout->addWidget(PgcFiltros, 1);

  // The grids must exist by now, because the connection captures the grid pointer by value.
  connectFilterBox(ChkFiltroContr, GrdContratos);
  connectFilterBox(ChkFiltroEmple, GrdBiodata);

  auto* first = named(new QLabel(QStringLiteral("Al realizar este tipo de filtros no es posible realizar "
                                                "modificaciones a los datos seleccionados.")),
                      "LblFiltro1");
  auto* second = named(new QLabel(QStringLiteral(
                           "Para realizar modificaciones a los datos por favor realice nuevamente QBE sin "
                           "seleccionar algun filtro o utilice el boton de Seleccionar Dato que se encuentra en la "
                           "forma principal.")),
                       "LblFiltro2");
  for (QLabel* label : {first, second}) {
    // Without wrapping, each sentence would demand its full length as the minimum width of the
    // page.
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnAceptarFiltro = button(QStringLiteral("Aceptar"), "BtnAceptarFiltro");
  BtnCancelarFiltro = button(QStringLiteral("Cancelar"), "BtnCancelarFiltro");
  connect(BtnAceptarFiltro, &QPushButton::clicked, this, [this] { acceptPressed(); });
  connect(BtnCancelarFiltro, &QPushButton::clicked, this, [this] { reject(); });
  buttons->addWidget(BtnAceptarFiltro);
  buttons->addWidget(BtnCancelarFiltro);
  layout->addLayout(buttons);
}

// Ties a filter grid to its check box: ticking enables and tints it, unticking disables it and
// drops its expressions. It answers toggled, so a setChecked from code, as in limpiar, has the
// same effect when it changes the state.
void TZQBE::connectFilterBox(QCheckBox* box, QTableWidget* grid) {
  connect(box, &QCheckBox::toggled, this, [this, grid](bool on) {
    // Comes before the editor is opened below, since a child of a disabled widget cannot take the
    // focus.
    grid->setEnabled(on);
    QPalette palette = grid->palette();
    // The tooltip background marks an active grid; the default palette's base colour restores the
    // normal look, as the grid's own Base has been overwritten by then.
    palette.setColor(QPalette::Base, on ? palette.color(QPalette::ToolTipBase) : QPalette().color(QPalette::Base));
    grid->setPalette(palette);
    if (on) {
      // The editor is opened just when the dialog is on screen. A box ticked earlier by code
      // enables the grid without starting an edit.
      if (isVisible()) {
        grid->setCurrentCell(0, 1);
        grid->editItem(grid->item(0, 1));
      }
    } else {
      // A filter switched off keeps no text, so ticking the box again starts with empty
      // expressions.
      for (int row = 0; row < grid->rowCount(); ++row) grid->item(row, 1)->setText(QString());
    }
  });
}

// Needs the three delegates and LvwConsultas, so both page builders have to run first. One
// operator menu serves all grids; showOperatorMenu records which grid it was opened for.
void TZQBE::buildMenus() {
  PmnOperadores = named(new QMenu(this), "PmnOperadores");
  for (const QbeOperator& op : qbeOperators()) {
    // The lambda captures this string by value and so does not depend on the loop variable once
    // the loop has ended.
    const QString code = QString::fromLatin1(op.code);
    QAction* action = PmnOperadores->addAction(QString::fromLatin1(op.label));
    connect(action, &QAction::triggered, this, [this, code] { insertarOperador(code); });
  }
  QMenu* formats = PmnOperadores->addMenu(QStringLiteral("Formato Fecha"));
  formats->setObjectName(QStringLiteral("PmnFormatoFecha"));
  for (const QString& format : qbeDateFormats()) {
    QAction* action = formats->addAction(format);
    // Picking a format inserts nothing: it sets the format dateChosen uses for later dates and
    // leaves expressions already written as they are. Ampersands are the menu's mnemonic marks and
    // are removed, so "&X" would be stored as "X".
    connect(action, &QAction::triggered, this, [this, action] { FStFormatoFecha = action->text().remove(u'&'); });
  }
  // While a cell is being edited the right-click lands in the line edit and not in the grid, so
  // each delegate passes it on with its own grid. insertarOperador then extends the text typed so
  // far.
  criteriaDelegate_->OnEditorMenu = [this](QLineEdit&, const QPoint& at) { showOperatorMenu(GrdQbe, at); };
  contractDelegate_->OnEditorMenu = [this](QLineEdit&, const QPoint& at) { showOperatorMenu(GrdContratos, at); };
  biodataDelegate_->OnEditorMenu = [this](QLineEdit&, const QPoint& at) { showOperatorMenu(GrdBiodata, at); };
  // Enter inside a cell editor accepts the whole dialog, in all three grids.
  for (QbeExpressionDelegate* delegate : {criteriaDelegate_, contractDelegate_, biodataDelegate_})
    delegate->OnEnter = [this] { accept(); };

  PmnConsultas = named(new QMenu(this), "PmnConsultas");
  connect(PmnConsultas->addAction(QStringLiteral("Borrar")), &QAction::triggered, this,
          [this] { guarded([this] { borrarConsulta(); }); });
  // renombrarConsulta throws when the new name is taken or the file cannot be renamed; guarded
  // turns that into a report by the application's handler.
  connect(PmnConsultas->addAction(QStringLiteral("Renombrar")), &QAction::triggered, this,
          [this] { guarded([this] { renombrarConsulta(); }); });
  // popup returns at once, unlike the exec used for the operator menu. That is enough here, as
  // both actions look up the list's current item themselves and need no state held while the menu
  // is open.
  connect(LvwConsultas, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& pos) { PmnConsultas->popup(LvwConsultas->viewport()->mapToGlobal(pos)); });
}

}  // namespace zentio::qbe
