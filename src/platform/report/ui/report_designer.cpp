/*
 * Edits a Report in place through a toolbar, a tree of bands and objects, a property panel and the
 * canvas. The selection is band_ plus selection_, raw pointers into report_ that all four share,
 * so a change of structure must be followed by fillTree() and a fresh selection. An edit changes
 * the model and then calls commit(), which compares the serialized report with current_ and
 * records an undo step if it differs. Undo, redo and a discarded dialog go through restore(),
 * which reloads a snapshot and finds the selection again by name. While loading_ is set, the
 * widgets' handlers ignore changes made by the code itself.
 */
#include "report/ui/report_designer.h"

#include "dialogs/dialogs.h"
#include "report/template_json.h"
#include "report/ui/designer_canvas.h"
#include "report/ui/query_editor.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zentio::report {

namespace {

// What a tree row stands for: a band row has the band role, an object row has the band and object
// roles, and a query row has only its index in report_.queries. The "Consultas" heading has none
// of them.
constexpr int kBandRole = Qt::UserRole;
constexpr int kObjectRole = Qt::UserRole + 1;
constexpr int kQueryRole = Qt::UserRole + 2;

QDoubleSpinBox* lengthBox(QWidget* parent, const QString& name) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(name);
  box->setRange(-10000, 10000);
  box->setDecimals(5);
  // Without keyboard tracking, valueChanged waits until a typed number is finished, so typing 125
  // makes one undo step and not three. The box rounds to five decimals, and apply() writes that
  // rounded value to the model.
  box->setKeyboardTracking(false);
  return box;
}

QCheckBox* check(QWidget* parent, const QString& caption, const char* name) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->addItems(items);
  return box;
}

// The stem of a new band's name, to which addBand() adds a number; the band menu also builds its
// actions' object names from it. The final return covers a value outside the enumeration.
QString bandPrefix(BandKind kind) {
  switch (kind) {
    case BandKind::ReportTitle: return QStringLiteral("ReportTitle");
    case BandKind::PageHeader: return QStringLiteral("PageHeader");
    case BandKind::PageFooter: return QStringLiteral("PageFooter");
    case BandKind::Header: return QStringLiteral("Header");
    case BandKind::MasterData: return QStringLiteral("MasterData");
    case BandKind::Child: return QStringLiteral("Child");
    case BandKind::Summary: return QStringLiteral("ReportSummary");
  }
  return QStringLiteral("Band");
}

QString objectPrefix(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Memo: return QStringLiteral("Memo");
    case ObjectKind::Picture: return QStringLiteral("Picture");
    case ObjectKind::Shape: return QStringLiteral("Shape");
    case ObjectKind::Line: return QStringLiteral("Line");
  }
  return QStringLiteral("Object");
}

QString colorStyle(const QColor& color) {
  // An invalid colour means none; the empty style sheet then takes away a colour the button showed
  // earlier.
  return color.isValid() ? QStringLiteral("background-color: %1;").arg(color.name()) : QString();
}

}  // namespace

ReportDesigner::ReportDesigner(Report& report, QWidget* parent) : QDialog(parent), report_(report) {
  setObjectName(QStringLiteral("ReportDesigner"));
  setWindowTitle(QStringLiteral("Diseño - ") + (report.name.isEmpty() ? QStringLiteral("Reporte") : report.name));
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
  // The starting snapshot must be taken before any edit: modified() compares against it and done()
  // goes back to it.
  original_ = current_ = saveReport(report_);
  ReportPage* page = currentPage();
  if (page && !page->bands.empty()) band_ = &page->bands.front();

  auto* layout = new QVBoxLayout(this);
  // The toolbar is built before canvas_ is created. That works because its lambdas use the canvas
  // only when an action is triggered.
  buildToolBar(layout);
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  auto* scroll = new QScrollArea(splitter);
  scroll->setObjectName(QStringLiteral("ScrPagina"));
  canvas_ = new DesignerCanvas(*this);
  scroll->setWidget(canvas_);
  // The canvas keeps its own size, so a page larger than the view gets scroll bars instead of
  // being squeezed into it.
  scroll->setWidgetResizable(false);
  scroll->setBackgroundRole(QPalette::Dark);
  splitter->addWidget(scroll);

  auto* side = new QWidget(splitter);
  auto* sideLayout = new QVBoxLayout(side);
  sideLayout->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeWidget(side);
  tree_->setObjectName(QStringLiteral("TreeBands"));
  tree_->setHeaderLabels({QStringLiteral("Banda / objeto")});
  sideLayout->addWidget(tree_, 1);
  auto* propertiesScroll = new QScrollArea(side);
  auto* properties = new QWidget(propertiesScroll);
  auto* form = new QFormLayout(properties);
  buildProperties(form);
  propertiesScroll->setWidget(properties);
  propertiesScroll->setWidgetResizable(true);
  sideLayout->addWidget(propertiesScroll, 2);
  splitter->addWidget(side);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({760, 340});
  layout->addWidget(splitter, 1);

  auto* buttons = new QDialogButtonBox(this);
  auto* save = buttons->addButton(QStringLiteral("&Guardar"), QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("BtnGuardar"));
  auto* cancel = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("BtnCancelar"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    // Only query rows open an editor; activating a band or object row does nothing more than
    // selecting it.
    if (item && item->data(0, kQueryRole).isValid()) editQuery(item->data(0, kQueryRole).toInt());
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // fillTree() and showSelection() also change the current row, and loading_ keeps that from
    // coming back here as a user's choice. A query row leaves the band and object selection as it
    // is.
    if (loading_ || !item || item->data(0, kQueryRole).isValid()) return;
    auto* band = static_cast<Band*>(item->data(0, kBandRole).value<void*>());
    // A role that was never set reads as a null pointer, so a band row gives no object and selects
    // the band. The "Consultas" heading gives neither and clears the selection.
    auto* object = static_cast<ReportObject*>(item->data(0, kObjectRole).value<void*>());
    if (object) {
      selectObjects(band, {object});
    } else {
      selectBand(band);
    }
  });
  // The tree must be filled before showSelection(), which looks for the selected band's row in it.
  fillTree();
  showSelection();
  resize(1100, 720);
  canvas_->setFocus();
}

ReportDesigner::~ReportDesigner() = default;

void ReportDesigner::buildToolBar(QVBoxLayout* layout) {
  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("BarDiseno"));
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Makes a button and, when keys are given, a shortcut for the whole window that is also named in
  // the tooltip.
  const auto action = [this, bar](const QString& caption, const char* name, const QKeySequence& keys,
                                  const std::function<void()>& run) {
    QAction* a = bar->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) {
      a->setShortcut(keys);
      a->setShortcutContext(Qt::WindowShortcut);
      a->setToolTip(caption + QStringLiteral(" (") + keys.toString(QKeySequence::NativeText) + ')');
    }
    // Adding the action to the dialog as well keeps its shortcut working when the toolbar is
    // hidden.
    addAction(a);
    connect(a, &QAction::triggered, this, run);
    return a;
  };
  action(QStringLiteral("Texto"), "ActTexto", QKeySequence(Qt::CTRL | Qt::Key_M),
         [this] { addObject(ObjectKind::Memo); });
  action(QStringLiteral("Imagen"), "ActImagen", {}, [this] { addObject(ObjectKind::Picture); });
  action(QStringLiteral("Rectángulo"), "ActRectangulo", {}, [this] { addObject(ObjectKind::Shape); });
  action(QStringLiteral("Línea"), "ActLinea", {}, [this] { addObject(ObjectKind::Line); });
  auto* bands = new QToolButton(bar);
  bands->setObjectName(QStringLiteral("BtnBanda"));
  bands->setText(QStringLiteral("Banda"));
  bands->setPopupMode(QToolButton::InstantPopup);
  auto* bandMenu = new QMenu(bands);
  const std::pair<const char*, BandKind> kinds[] = {{"Título del reporte", BandKind::ReportTitle},
                                                    {"Encabezado de página", BandKind::PageHeader},
                                                    {"Encabezado", BandKind::Header},
                                                    {"Datos maestro", BandKind::MasterData},
                                                    {"Banda hija", BandKind::Child},
                                                    {"Resumen", BandKind::Summary},
                                                    {"Pie de página", BandKind::PageFooter}};
  for (const auto& [caption, kind] : kinds) {
    // A structured binding cannot be captured by a lambda before C++20, hence the copy.
    const BandKind k = kind;
    QAction* a = bandMenu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QStringLiteral("ActBanda") + bandPrefix(kind));
    connect(a, &QAction::triggered, this, [this, k] { addBand(k); });
  }
  bands->setMenu(bandMenu);
  bar->addWidget(bands);
  action(QStringLiteral("Consulta"), "ActConsulta", {}, [this] {
    QTreeWidgetItem* item = tree_->currentItem();
    // With a query row current its query is edited; with any other row, or none, -1 asks
    // editQuery() for a new one.
    editQuery(item && item->data(0, kQueryRole).isValid() ? item->data(0, kQueryRole).toInt() : -1);
  });
  bar->addSeparator();
  deleteAction_ = action(QStringLiteral("Eliminar"), "ActEliminar", {}, [this] { deleteSelection(); });
  undoAction_ = action(QStringLiteral("Deshacer"), "ActDeshacer", QKeySequence::Undo, [this] { undo(); });
  redoAction_ = action(QStringLiteral("Rehacer"), "ActRehacer", QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
  bar->addSeparator();
  action(QStringLiteral("Izq."), "ActAlinIzquierda", {}, [this] { alignSelection(AlignTo::Left); });
  action(QStringLiteral("Der."), "ActAlinDerecha", {}, [this] { alignSelection(AlignTo::Right); });
  action(QStringLiteral("Arriba"), "ActAlinArriba", {}, [this] { alignSelection(AlignTo::Top); });
  action(QStringLiteral("Abajo"), "ActAlinAbajo", {}, [this] { alignSelection(AlignTo::Bottom); });
  action(QStringLiteral("Centrar"), "ActCentrar", {}, [this] { alignSelection(AlignTo::CenterH); });
  action(QStringLiteral("= Ancho"), "ActMismoAncho", {}, [this] { alignSelection(AlignTo::SameWidth); });
  action(QStringLiteral("= Alto"), "ActMismoAlto", {}, [this] { alignSelection(AlignTo::SameHeight); });
  bar->addSeparator();
  // In and out use the same factor: from zoom 1, one step in asks for 1.25 and one step back out
  // asks for 1 again.
  action(QStringLiteral("Acercar"), "ActAcercar", QKeySequence::ZoomIn,
         [this] { canvas_->setZoom(canvas_->zoom() * 1.25); });
  action(QStringLiteral("Alejar"), "ActAlejar", QKeySequence::ZoomOut,
         [this] { canvas_->setZoom(canvas_->zoom() / 1.25); });
  QAction* grid = action(QStringLiteral("Cuadrícula"), "ActCuadricula", {}, [this] {
    canvas_->showGrid = !canvas_->showGrid;
    canvas_->update();
  });
  grid->setCheckable(true);
  // setChecked() emits toggled but not triggered, so this only sets the mark and does not flip
  // showGrid. Mark and flag then change together on each click, which keeps them equal as long as
  // both start on.
  grid->setChecked(true);
  QAction* snapAction = action(QStringLiteral("Ajustar"), "ActAjustar", {}, [this] { snapToGrid = !snapToGrid; });
  snapAction->setCheckable(true);
  // As with the grid, the mark is set without running the action, so snapToGrid has to start as
  // true to agree with it.
  snapAction->setChecked(true);
  bar->addSeparator();
  previewAction_ = action(QStringLiteral("Vista previa"), "ActVistaPrevia", QKeySequence(Qt::CTRL | Qt::Key_P), [this] {
    if (OnPreview) OnPreview();
  });
  layout->addWidget(bar);
}

// Builds the widgets, lays them out in rows and only then connects them. Name, text, position,
// size and visibility go through apply() to the first selected object or the band; style changes
// go to the whole selection.
void ReportDesigner::buildProperties(QFormLayout* form) {
  QWidget* owner = form->parentWidget();
  name_ = new QLineEdit(owner);
  name_->setObjectName(QStringLiteral("EdtName"));
  text_ = new QLineEdit(owner);
  text_->setObjectName(QStringLiteral("EdtText"));
  expression_ = combo(owner, "CmbExpresion", {});
  left_ = lengthBox(owner, QStringLiteral("EdtLeft"));
  top_ = lengthBox(owner, QStringLiteral("EdtTop"));
  width_ = lengthBox(owner, QStringLiteral("EdtWidth"));
  height_ = lengthBox(owner, QStringLiteral("EdtHeight"));
  visible_ = check(owner, QString(), "ChkVisible");
  fontFamily_ = new QFontComboBox(owner);
  fontFamily_->setObjectName(QStringLiteral("CmbFuente"));
  fontSize_ = lengthBox(owner, QStringLiteral("EdtTamano"));
  // Replaces the range for lengths, since a font size below 1 point makes no sense here.
  fontSize_->setRange(1, 200);
  fontSize_->setDecimals(2);
  bold_ = check(owner, QStringLiteral("Negrita"), "ChkNegrita");
  italic_ = check(owner, QStringLiteral("Cursiva"), "ChkCursiva");
  underline_ = check(owner, QStringLiteral("Subrayado"), "ChkSubrayado");
  fontColor_ = new QPushButton(QStringLiteral("Color..."), owner);
  fontColor_->setObjectName(QStringLiteral("BtnColorFuente"));
  // The handlers cast the chosen index straight to the enumeration, and showSelection() casts
  // back. The captions of this list, of the vertical one and of the stretch one must therefore
  // keep the order of HAlign, VAlign and StretchMode.
  hAlign_ = combo(owner, "CmbAlineacion",
                  {QStringLiteral("Izquierda"), QStringLiteral("Centro"), QStringLiteral("Derecha"),
                   QStringLiteral("Justificado")});
  vAlign_ =
      combo(owner, "CmbAlineacionV", {QStringLiteral("Arriba"), QStringLiteral("Centro"), QStringLiteral("Abajo")});
  frameLeft_ = check(owner, QStringLiteral("Izq."), "ChkMarcoIzquierdo");
  frameTop_ = check(owner, QStringLiteral("Sup."), "ChkMarcoSuperior");
  frameRight_ = check(owner, QStringLiteral("Der."), "ChkMarcoDerecho");
  frameBottom_ = check(owner, QStringLiteral("Inf."), "ChkMarcoInferior");
  frameWidth_ = lengthBox(owner, QStringLiteral("EdtMarcoAncho"));
  frameWidth_->setRange(0, 50);
  fill_ = new QPushButton(QStringLiteral("Color..."), owner);
  fill_->setObjectName(QStringLiteral("BtnRelleno"));
  noFill_ = check(owner, QStringLiteral("Sin relleno"), "ChkSinRelleno");
  dataSet_ = combo(owner, "CmbDataSet", {});
  dataField_ = combo(owner, "CmbCampo", {});
  stretch_ = combo(owner, "CmbAjuste",
                   {QStringLiteral("Fijo"), QStringLiteral("Al texto"), QStringLiteral("A la más alta de la banda")});
  bandStretch_ = check(owner, QStringLiteral("Crece con su contenido"), "ChkBandaAjustable");

  const auto row = [form](const QString& caption, QWidget* w) { form->addRow(caption, w); };
  row(QStringLiteral("Nombre"), name_);
  row(QStringLiteral("Texto"), text_);
  row(QStringLiteral("Insertar"), expression_);
  row(QStringLiteral("Izquierda"), left_);
  row(QStringLiteral("Arriba"), top_);
  row(QStringLiteral("Ancho"), width_);
  row(QStringLiteral("Alto"), height_);
  row(QStringLiteral("Visible"), visible_);
  row(QStringLiteral("Fuente"), fontFamily_);
  row(QStringLiteral("Tamaño"), fontSize_);
  auto* styles = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{bold_, italic_, underline_, fontColor_}) styles->addWidget(w);
  form->addRow(QStringLiteral("Estilo"), styles);
  row(QStringLiteral("Alineación"), hAlign_);
  row(QStringLiteral("Vertical"), vAlign_);
  auto* frames = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{frameLeft_, frameTop_, frameRight_, frameBottom_})
    frames->addWidget(w);
  form->addRow(QStringLiteral("Marco"), frames);
  row(QStringLiteral("Grosor del marco"), frameWidth_);
  auto* fills = new QHBoxLayout;
  fills->addWidget(fill_);
  fills->addWidget(noFill_);
  form->addRow(QStringLiteral("Relleno"), fills);
  row(QStringLiteral("Datos"), dataSet_);
  row(QStringLiteral("Campo"), dataField_);
  row(QStringLiteral("Ajuste"), stretch_);
  row(QStringLiteral("Banda"), bandStretch_);

  // textEdited fires for typing and not for setText(), so filling the panel does not come back as
  // an edit. Each keystroke that changes the report is an undo step of its own.
  for (QLineEdit* edit : {name_, text_}) connect(edit, &QLineEdit::textEdited, this, [this] { apply(); });
  // Unlike textEdited, valueChanged also fires on setValue(); apply() leaves early on loading_ for
  // that reason.
  for (QDoubleSpinBox* box : {left_, top_, width_, height_})
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { apply(); });
  connect(visible_, &QCheckBox::toggled, this, [this] { apply(); });
  connect(expression_, &QComboBox::activated, this, [this](int index) { pickExpression(index); });
  connect(fill_, &QPushButton::clicked, this, [this] { chooseFill(); });
  connect(fontColor_, &QPushButton::clicked, this, [this] { chooseFontColor(); });

  // Style properties apply to every selected memo (or object), as in the designers users know.
  const auto forMemos = [this](const std::function<void(MemoObject&)>& change) {
    // Without this guard, showing one memo's font in the panel would write it into every selected
    // memo.
    if (loading_) return;
    for (ReportObject* object : selection_)
      if (auto* memo = dynamic_cast<MemoObject*>(object)) change(*memo);
    // One commit after the loop makes the change to the whole selection a single undo step.
    // Objects that are not memos are passed over.
    commit();
    canvas_->update();
  };
  const auto forObjects = [this](const std::function<void(ReportObject&)>& change) {
    if (loading_) return;
    for (ReportObject* object : selection_) change(*object);
    commit();
    canvas_->update();
  };
  // The helpers are captured by value because they are locals of this method and the connections
  // outlive it.
  connect(fontFamily_, &QFontComboBox::currentFontChanged, this,
          [forMemos](const QFont& f) { forMemos([&f](MemoObject& m) { m.font.family = f.family(); }); });
  connect(fontSize_, &QDoubleSpinBox::valueChanged, this,
          [forMemos](double size) { forMemos([size](MemoObject& m) { m.font.pointSize = size; }); });
  connect(bold_, &QCheckBox::toggled, this,
          [forMemos](bool on) { forMemos([on](MemoObject& m) { m.font.bold = on; }); });
  connect(italic_, &QCheckBox::toggled, this,
          [forMemos](bool on) { forMemos([on](MemoObject& m) { m.font.italic = on; }); });
  connect(underline_, &QCheckBox::toggled, this,
          [forMemos](bool on) { forMemos([on](MemoObject& m) { m.font.underline = on; }); });
  connect(hAlign_, &QComboBox::currentIndexChanged, this,
          [forMemos](int i) { forMemos([i](MemoObject& m) { m.hAlign = static_cast<HAlign>(i); }); });
  connect(vAlign_, &QComboBox::currentIndexChanged, this,
          [forMemos](int i) { forMemos([i](MemoObject& m) { m.vAlign = static_cast<VAlign>(i); }); });
  const std::pair<QCheckBox*, bool Frame::*> sides[] = {{frameLeft_, &Frame::left},
                                                        {frameTop_, &Frame::top},
                                                        {frameRight_, &Frame::right},
                                                        {frameBottom_, &Frame::bottom}};
  for (const auto& [box, side] : sides) {
    // Copied for the lambda, like the band kinds in buildToolBar(). The pointer to member lets one
    // handler serve all four sides of the frame.
    const auto member = side;
    connect(box, &QCheckBox::toggled, this,
            [forObjects, member](bool on) { forObjects([on, member](ReportObject& o) { o.frame.*member = on; }); });
  }
  connect(frameWidth_, &QDoubleSpinBox::valueChanged, this,
          [forObjects](double w) { forObjects([w](ReportObject& o) { o.frame.width = w; }); });
  connect(noFill_, &QCheckBox::toggled, this, [forObjects](bool on) {
    // Checking the box removes the fill. Unchecking it changes nothing, because there is no colour
    // to go back to; one has to be picked in chooseFill().
    if (on) forObjects([](ReportObject& o) { o.fill = QColor(); });
  });
  connect(stretch_, &QComboBox::currentIndexChanged, this,
          [forObjects](int i) { forObjects([i](ReportObject& o) { o.stretch = static_cast<StretchMode>(i); }); });
  connect(bandStretch_, &QCheckBox::toggled, this, [this](bool on) {
    // This setting belongs to the band itself, so it looks at band_ and not at the selected
    // objects.
    if (loading_ || !band_) return;
    band_->stretch = on;
    commit();
  });
  connect(dataSet_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (loading_) return;
    // Set while the field list is refilled for the newly chosen data set, so the handlers ignore
    // that. The early return above ensures that it was false before, so it can simply be cleared.
    loading_ = true;
    dataField_->clear();
    dataField_->addItem(QString());
    for (const DesignDataSet& ds : pickDataSets())
      if (ds.name == name) dataField_->addItems(ds.fields);
    loading_ = false;
    // A master data band is bound as soon as the set is chosen. A memo waits for a field, in the
    // handler below, because its binding needs both.
    if (selection_.empty() && band_ && band_->kind == BandKind::MasterData) {
      band_->dataSetName = name;
      commit();
      canvas_->update();
    }
  });
  connect(dataField_, &QComboBox::activated, this, [this] {
    auto* memo = selection_.empty() ? nullptr : dynamic_cast<MemoObject*>(selection_.front());
    if (loading_ || !memo) return;
    // Choosing set Clientes and field Nombre stores both names and replaces the memo's text with
    // [Clientes."Nombre"]. Choosing the empty field drops the binding but leaves the text as it
    // is.
    memo->dataSetName = dataSet_->currentText();
    memo->dataField = dataField_->currentText();
    if (!memo->dataField.isEmpty()) {
      memo->text = QStringLiteral("[%1.\"%2\"]").arg(memo->dataSetName, memo->dataField);
    } else {
      memo->dataSetName.clear();
    }
    commit();
    // Fills the panel again, so that the text box shows the text just generated.
    showSelection();
  });
}

// New bands and objects go to the report's first page, and its width and margins limit moves. Null
// when the report has no pages; the two add methods then create one.
ReportPage* ReportDesigner::currentPage() {
  return report_.pages.empty() ? nullptr : &report_.pages.front();
}

void ReportDesigner::setDataFields(const std::vector<DesignDataSet>& dataSets) {
  dataSets_ = dataSets;
  showSelection();
}

// Rebuilds every row from the model. Rows hold the addresses of bands and objects, so this has to
// run after any of them is added, removed or replaced, and before the tree is used again.
void ReportDesigner::fillTree() {
  // Clearing the tree changes its current row, and the handler must not follow pointers from old
  // rows. The flag is cleared at the end whatever it was before, so this must not be called from a
  // section that relies on it.
  loading_ = true;
  tree_->clear();
  for (ReportPage& page : report_.pages) {
    for (Band& band : page.bands) {
      auto* bandItem = new QTreeWidgetItem(tree_, {band.name});
      bandItem->setData(0, kBandRole, QVariant::fromValue(static_cast<void*>(&band)));
      for (auto& object : band.objects) {
        auto* item = new QTreeWidgetItem(bandItem, {object->name});
        item->setData(0, kBandRole, QVariant::fromValue(static_cast<void*>(&band)));
        item->setData(0, kObjectRole, QVariant::fromValue(static_cast<void*>(object.get())));
      }
    }
  }
  if (!report_.queries.empty()) {
    auto* queries = new QTreeWidgetItem(tree_, {QStringLiteral("Consultas")});
    for (size_t i = 0; i < report_.queries.size(); ++i) {
      auto* item = new QTreeWidgetItem(queries, {report_.queries[i].name});
      item->setData(0, kQueryRole, static_cast<int>(i));
    }
  }
  tree_->expandAll();
  loading_ = false;
}

// Edits a copy, so a cancelled dialog leaves the report untouched. An index outside the list, such
// as -1, adds a query.
bool ReportDesigner::editQuery(int index) {
  const bool adding = index < 0 || index >= static_cast<int>(report_.queries.size());
  ReportQuery query;
  if (adding) {
    for (int n = 1;; ++n) {
      // Takes the first free number: with Consulta1 and Consulta2 present the new query starts as
      // Consulta3.
      query.name = QStringLiteral("Consulta%1").arg(n);
      const bool taken = std::any_of(report_.queries.begin(), report_.queries.end(),
                                     [&query](const ReportQuery& q) { return q.name == query.name; });
      if (!taken) break;
    }
    // A new query takes the first connection the host offers.
    if (!connectionNames_.isEmpty()) query.database = connectionNames_.front();
  } else {
    query = report_.queries[static_cast<size_t>(index)];
  }
  QueryEditor editor(query, connectionNames_, this);
  // The editor trims the name, so a name of only spaces arrives empty and the query is discarded
  // just like a cancelled one.
  if (ui::dialogs().showModal(editor) != QDialog::Accepted || query.name.isEmpty()) return false;
  if (adding) {
    report_.queries.push_back(std::move(query));
  } else {
    report_.queries[static_cast<size_t>(index)] = std::move(query);
  }
  fillTree();
  commit();
  // Queries are also offered as data sets, so the panel's lists have to be built again.
  showSelection();
  return true;
}

// The host's data sets come first, then the queries whose names are not among them. Where both
// have a name the host's entry stays, with its fields; a query added here has no known fields.
std::vector<DesignDataSet> ReportDesigner::pickDataSets() const {
  std::vector<DesignDataSet> all = dataSets_;
  for (const ReportQuery& query : report_.queries) {
    const bool listed =
        std::any_of(all.begin(), all.end(), [&query](const DesignDataSet& ds) { return ds.name == query.name; });
    if (!listed) all.push_back({query.name, {}});
  }
  return all;
}

bool ReportDesigner::select(const QString& name) {
  // The match ignores case and takes the first row in tree order, at any depth. Making that row
  // current runs the tree's handler, which does the actual selecting. A query's name also matches
  // and returns true, though band_ and selection_ then stay as they were.
  const auto found = tree_->findItems(name, Qt::MatchFixedString | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  tree_->setCurrentItem(found.front());
  return true;
}

// The objects must belong to the given band, because deleting and dropping look for them only
// there. Their order matters too: the first is the one shown in the panel and the reference for
// alignSelection().
void ReportDesigner::selectObjects(Band* band, std::vector<ReportObject*> objects) {
  band_ = band;
  selection_ = std::move(objects);
  showSelection();
  canvas_->update();
}

void ReportDesigner::selectBand(Band* band) {
  selectObjects(band, {});
}

// Fills the tree row, the property panel and the lists from the model, showing the first selected
// object, or the band when none is selected. It only reads the model, so it can follow any edit.
void ReportDesigner::showSelection() {
  ReportObject* object = selection_.empty() ? nullptr : selection_.front();
  auto* memo = dynamic_cast<MemoObject*>(object);
  loading_ = true;
  // The tree follows the selection.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    const void* itemObject = (*it)->data(0, kObjectRole).value<void*>();
    const void* itemBand = (*it)->data(0, kBandRole).value<void*>();
    // An object is matched by its address. A band needs the extra test that the row has no object,
    // since object rows carry their band's address as well.
    if ((object && itemObject == object) || (!object && !itemObject && itemBand == band_)) {
      tree_->setCurrentItem(*it);
      break;
    }
  }
  name_->setText(object ? object->name : band_ ? band_->name : QString());
  name_->setEnabled(object || band_);
  text_->setText(memo ? memo->text : QString());
  text_->setEnabled(memo != nullptr);
  // The list is built anew each time, because data sets, queries, variables and functions may have
  // changed since the last selection. Entry 0 is a caption that pickExpression() ignores.
  expression_->clear();
  expression_->addItem(QStringLiteral("(campo o variable)"));
  const std::vector<DesignDataSet> sets = pickDataSets();
  for (const DesignDataSet& ds : sets)
    for (const QString& field : ds.fields) expression_->addItem(QStringLiteral("[%1.\"%2\"]").arg(ds.name, field));
  for (const ReportVariable& v : report_.variables) expression_->addItem(QStringLiteral("[%1]").arg(v.name));
  for (const char* value : {"[PAGE#]", "[TOTALPAGES#]", "[DATE]", "[TIME]", "[LINE#]"})
    expression_->addItem(QString::fromLatin1(value));
  for (const ReportFunctionDecl& f : report_.functions) {
    // The 0 is a placeholder argument for the user to replace: a function named Total is inserted
    // as [Total(0)].
    expression_->addItem(QStringLiteral("[%1(0)]").arg(f.name));
    expression_->setItemData(expression_->count() - 1, f.declaration + QStringLiteral("\n") + f.description,
                             Qt::ToolTipRole);
  }
  expression_->setEnabled(memo != nullptr);
  // A band has only a height, so the other three boxes are shown as 0 and disabled when no object
  // is selected.
  for (QDoubleSpinBox* box : {left_, top_, width_}) box->setEnabled(object != nullptr);
  height_->setEnabled(object || band_);
  left_->setValue(object ? object->left : 0);
  top_->setValue(object ? object->top : 0);
  width_->setValue(object ? object->width : 0);
  height_->setValue(object ? object->height : band_ ? band_->height : 0);
  visible_->setEnabled(object || band_);
  visible_->setChecked(object ? object->visible : band_ ? band_->visible : false);
  for (QWidget* w : std::initializer_list<QWidget*>{fontFamily_, fontSize_, bold_, italic_, underline_, fontColor_,
                                                    hAlign_, vAlign_})
    w->setEnabled(memo != nullptr);
  // When there is no memo the style boxes are only disabled and go on showing the values of the
  // last one.
  if (memo) {
    fontFamily_->setCurrentFont(QFont(memo->font.family));
    fontSize_->setValue(memo->font.pointSize);
    bold_->setChecked(memo->font.bold);
    italic_->setChecked(memo->font.italic);
    underline_->setChecked(memo->font.underline);
    fontColor_->setStyleSheet(colorStyle(memo->font.color));
    hAlign_->setCurrentIndex(static_cast<int>(memo->hAlign));
    vAlign_->setCurrentIndex(static_cast<int>(memo->vAlign));
  }
  for (QWidget* w : std::initializer_list<QWidget*>{frameLeft_, frameTop_, frameRight_, frameBottom_, frameWidth_,
                                                    fill_, noFill_, stretch_})
    w->setEnabled(object != nullptr);
  if (object) {
    frameLeft_->setChecked(object->frame.left);
    frameTop_->setChecked(object->frame.top);
    frameRight_->setChecked(object->frame.right);
    frameBottom_->setChecked(object->frame.bottom);
    frameWidth_->setValue(object->frame.width);
    fill_->setStyleSheet(colorStyle(object->fill));
    noFill_->setChecked(!object->fill.isValid());
    stretch_->setCurrentIndex(static_cast<int>(object->stretch));
  }
  dataSet_->clear();
  dataSet_->addItem(QString());
  for (const DesignDataSet& ds : sets) dataSet_->addItem(ds.name);
  const QString boundSet = memo ? memo->dataSetName : (!object && band_) ? band_->dataSetName : QString();
  // A data set that is not on offer is added to the list, because setCurrentText() selects only
  // existing entries and the binding would otherwise look empty. The field below is treated the
  // same way.
  if (!boundSet.isEmpty() && dataSet_->findText(boundSet) < 0) dataSet_->addItem(boundSet);
  dataSet_->setCurrentText(boundSet);
  // Data sets can be bound to memos and to master data bands; for anything else the list is
  // disabled.
  dataSet_->setEnabled(memo || (!object && band_ && band_->kind == BandKind::MasterData));
  dataField_->clear();
  dataField_->addItem(QString());
  for (const DesignDataSet& ds : sets)
    if (ds.name == boundSet) dataField_->addItems(ds.fields);
  if (memo && !memo->dataField.isEmpty() && dataField_->findText(memo->dataField) < 0)
    dataField_->addItem(memo->dataField);
  dataField_->setCurrentText(memo ? memo->dataField : QString());
  dataField_->setEnabled(memo != nullptr);
  bandStretch_->setEnabled(!object && band_);
  bandStretch_->setChecked(band_ && band_->stretch);
  // Cleared only after the last widget is set; each setter before this can fire a handler that
  // would write to the model.
  loading_ = false;
  updateActions();
}

// Copies the basic properties from the panel to the first selected object, or to the band when no
// object is selected. It writes all of them whichever box changed, so the panel must already show
// the current selection.
void ReportDesigner::apply() {
  if (loading_) return;
  ReportObject* object = selection_.empty() ? nullptr : selection_.front();
  if (object) {
    object->name = name_->text();
    if (auto* memo = dynamic_cast<MemoObject*>(object)) {
      // Comparing first keeps a change of position or name from touching the binding. For a memo
      // bound to Clientes and Nombre, adding " *" after [Clientes."Nombre"] makes the text differ
      // from the generated one and unbinds it.
      if (memo->text != text_->text()) {
        memo->text = text_->text();
        // A typed text no longer shows the bound field.
        if (memo->text != QStringLiteral("[%1.\"%2\"]").arg(memo->dataSetName, memo->dataField)) {
          memo->dataField.clear();
          memo->dataSetName.clear();
        }
      }
    }
    // Typed positions are taken as they are; they are not held inside the band as in
    // moveSelection().
    object->left = left_->value();
    object->top = top_->value();
    object->width = width_->value();
    object->height = height_->value();
    object->visible = visible_->isChecked();
  } else if (band_) {
    band_->name = name_->text();
    band_->height = std::max(0.0, height_->value());
    band_->visible = visible_->isChecked();
  }
  if (QTreeWidgetItem* item = tree_->currentItem()) item->setText(0, name_->text());
  commit();
  // A changed band height shifts the bands below it, so the canvas has to lay itself out again and
  // not just repaint.
  canvas_->relayout();
}

void ReportDesigner::pickExpression(int index) {
  auto* memo = selection_.empty() ? nullptr : dynamic_cast<MemoObject*>(selection_.front());
  if (index <= 0 || !memo) return;
  // Inserts at the cursor and replaces any marked text, so an expression can be put in the middle
  // of a longer one.
  text_->insert(expression_->itemText(index));
  // Goes back to the caption so that the same entry can be picked twice in a row. The handler
  // listens to activated, which code does not fire, so this does not call the method again.
  expression_->setCurrentIndex(0);
  apply();
  text_->setFocus();
}

void ReportDesigner::chooseFill() {
  if (selection_.empty()) return;
  // The dialog opens on the first object's colour, and the chosen one goes to the whole selection.
  // No value means that it was cancelled.
  const std::optional<QColor> color = ui::dialogs().selectColor(selection_.front()->fill);
  if (!color) return;
  for (ReportObject* object : selection_) object->fill = *color;
  commit();
  showSelection();
  canvas_->update();
}

void ReportDesigner::chooseFontColor() {
  auto* memo = selection_.empty() ? nullptr : dynamic_cast<MemoObject*>(selection_.front());
  // The first object has to be a memo, since its colour is the starting point; other kinds further
  // on in the selection are skipped.
  if (!memo) return;
  const std::optional<QColor> color = ui::dialogs().selectColor(memo->font.color);
  if (!color) return;
  for (ReportObject* object : selection_)
    if (auto* m = dynamic_cast<MemoObject*>(object)) m->font.color = *color;
  commit();
  showSelection();
  canvas_->update();
}

double ReportDesigner::gridStep() const {
  // The step is in the report's own unit: 2 for millimetres and 8 for any other.
  return report_.unit == Unit::Millimetre ? 2.0 : 8.0;
}

double ReportDesigner::snap(double value) const {
  if (!snapToGrid) return value;
  const double step = gridStep();
  // Rounds to the nearest multiple: with a step of 8, 11 becomes 8 and 13 becomes 16. A value
  // halfway goes away from zero, so 12 becomes 16.
  return std::round(value / step) * step;
}

// Adds an object to the selected band. With none selected it takes a master data band, then the
// page's first band, and on a page without bands it creates one.
ReportObject* ReportDesigner::addObject(ObjectKind kind) {
  ReportPage* page = currentPage();
  if (!page) page = &report_.addPage();
  Band* band = band_;
  if (!band) {
    for (Band& b : page->bands)
      if (b.kind == BandKind::MasterData) band = &b;
  }
  // addBand() commits by itself, so undo then takes back the object first and the new band in a
  // second step.
  if (!band) band = page->bands.empty() ? addBand(BandKind::MasterData) : &page->bands.front();
  QString name;
  for (int n = 1;; ++n) {
    name = objectPrefix(kind) + QString::number(n);
    // The name is checked against the whole report and not just the band, because names are how
    // restore() finds the selection again.
    if (!report_.findObject(name)) break;
  }
  const double width = fromMm(25, report_.unit);
  // A line starts with no height, which makes it horizontal; the other kinds start 5 mm high.
  const double height = fromMm(kind == ObjectKind::Line ? 0 : 5, report_.unit);
  // Next to the last object of the band, while there is room.
  double left = 0;
  for (const auto& object : band->objects) left = std::max(left, object->left + object->width);
  // On a page 210 mm wide with margins of 10 there are 190 mm: if the last object ends at 170, 170
  // + 25 is too much and the new one starts at the left edge.
  if (left + width > page->width() - page->marginLeft - page->marginRight) left = 0;
  std::unique_ptr<ReportObject> object;
  switch (kind) {
    case ObjectKind::Memo: {
      auto memo = std::make_unique<MemoObject>();
      memo->text = QStringLiteral("Texto");
      object = std::move(memo);
      break;
    }
    case ObjectKind::Picture: object = std::make_unique<PictureObject>(); break;
    case ObjectKind::Shape: {
      auto shape = std::make_unique<ShapeObject>();
      shape->frame.setAll(true);
      object = std::move(shape);
      break;
    }
    case ObjectKind::Line: object = std::make_unique<LineObject>(); break;
  }
  object->name = name;
  object->left = left;
  object->top = 0;
  object->width = width;
  object->height = height;
  // Taken before the move below empties the pointer. The object itself stays where it is when the
  // band becomes its owner.
  ReportObject* added = object.get();
  band->objects.push_back(std::move(object));
  // The new row has to exist before the object is selected, so that showSelection() can make it
  // the current one.
  fillTree();
  selectObjects(band, {added});
  commit();
  canvas_->relayout();
  return added;
}

Band* ReportDesigner::addBand(BandKind kind) {
  ReportPage* page = currentPage();
  if (!page) page = &report_.addPage();
  QString name;
  for (int n = 1;; ++n) {
    name = bandPrefix(kind) + QString::number(n);
    if (!report_.findBand(name)) break;
  }
  // Master data bands start 6 mm high and the others 10 mm, converted to the report's unit.
  Band& band = page->addBand(kind, name, fromMm(kind == BandKind::MasterData ? 6 : 10, report_.unit));
  // The tree and the canvas both refer to bands by address, so both are refreshed before the new
  // band is selected.
  fillTree();
  canvas_->relayout();
  selectBand(&band);
  commit();
  return &band;
}

// Deletes the selected objects, or the band itself with all it holds when no object is selected.
void ReportDesigner::deleteSelection() {
  ReportPage* page = currentPage();
  if (!band_ || !page) return;
  if (!selection_.empty()) {
    auto& objects = band_->objects;
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [this](const std::unique_ptr<ReportObject>& o) {
                                   // The band owns its objects, so erasing them destroys them.
                                   // They are compared by address, which keeps objects with equal
                                   // names apart.
                                   return std::find(selection_.begin(), selection_.end(), o.get()) != selection_.end();
                                 }),
                  objects.end());
    // These pointers now refer to destroyed objects and must go before showSelection() reads the
    // first one.
    selection_.clear();
  } else {
    for (auto it = page->bands.begin(); it != page->bands.end(); ++it) {
      if (&*it == band_) {
        page->bands.erase(it);
        break;
      }
    }
    // The old band is gone, so the selection moves to the first one left, or to none on an empty
    // page.
    band_ = page->bands.empty() ? nullptr : &page->bands.front();
  }
  fillTree();
  commit();
  canvas_->relayout();
  showSelection();
}

void ReportDesigner::moveSelection(double dx, double dy) {
  if (selection_.empty()) return;
  for (ReportObject* object : selection_) {
    object->left += dx;
    object->top += dy;
  }
  // The limit is applied before the commit, so a move that is pushed back to where it started
  // leaves no undo step.
  keepSelectionInBand();
  commit();
  showSelection();
  canvas_->update();
}

void ReportDesigner::keepSelectionInBand() {
  ReportPage* page = currentPage();
  if (!band_ || !page) return;
  // The usable width is the page less its side margins, and never below zero.
  const double width = std::max(0.0, page->width() - page->marginLeft - page->marginRight);
  for (ReportObject* object : selection_) {
    // With 190 to use, an object 25 wide can start anywhere from 0 to 165. The inner maximum
    // covers an object wider than the band: std::clamp needs an upper limit no lower than the
    // first, and the object then starts at 0.
    object->left = std::clamp(object->left, 0.0, std::max(0.0, width - object->width));
    object->top = std::clamp(object->top, 0.0, std::max(0.0, band_->height - object->height));
  }
}

// Ends a move. With no target, or with the band the objects are already in, it just holds them
// inside the band and commits their present positions.
void ReportDesigner::dropSelection(Band* target, double targetTop) {
  if (target && band_ && target != band_ && !selection_.empty()) {
    // Into the other band, keeping the objects' places relative to the first one.
    const double shift = targetTop - selection_.front()->top;
    for (ReportObject* object : selection_) {
      auto& from = band_->objects;
      const auto at = std::find_if(from.begin(), from.end(),
                                   [object](const std::unique_ptr<ReportObject>& o) { return o.get() == object; });
      if (at == from.end()) continue;
      // Ownership passes from one band to the other while the object keeps its address, so
      // selection_ stays valid. The emptied slot is erased before the object is added to the
      // target.
      std::unique_ptr<ReportObject> moved = std::move(*at);
      from.erase(at);
      moved->top += shift;
      target->objects.push_back(std::move(moved));
    }
    // Changed only after the loop, which reads the source band through band_ on every turn. The
    // tree follows because its rows carry the band as well.
    band_ = target;
    fillTree();
  }
  keepSelectionInBand();
  commit();
  showSelection();
  canvas_->update();
}

void ReportDesigner::resizeSelection(double dw, double dh) {
  if (selection_.empty()) return;
  for (ReportObject* object : selection_) {
    // Each object grows by the same amount, not in proportion, and stops at zero. The result is
    // not held inside the band.
    object->width = std::max(0.0, object->width + dw);
    object->height = std::max(0.0, object->height + dh);
  }
  commit();
  showSelection();
  canvas_->update();
}

void ReportDesigner::alignSelection(AlignTo how) {
  if (selection_.empty()) return;
  // The first selected object is the reference. It goes through the loop too, but all cases except
  // CenterH give it back its own values.
  const ReportObject& first = *selection_.front();
  ReportPage* page = currentPage();
  const double bandWidth = page ? page->width() - page->marginLeft - page->marginRight : 0;
  for (ReportObject* object : selection_) {
    switch (how) {
      case AlignTo::Left: object->left = first.left; break;
      case AlignTo::Right: object->left = first.left + first.width - object->width; break;
      case AlignTo::Top: object->top = first.top; break;
      // Lines up lower edges: a first object at 10 and 20 high ends at 30, so one 5 high moves to
      // 25.
      case AlignTo::Bottom: object->top = first.top + first.height - object->height; break;
      // Centres each object by itself between the margins, so it is also useful with one selected:
      // 40 wide in 190 starts at 75.
      case AlignTo::CenterH: object->left = (bandWidth - object->width) / 2; break;
      case AlignTo::SameWidth: object->width = first.width; break;
      case AlignTo::SameHeight: object->height = first.height; break;
    }
  }
  commit();
  showSelection();
  canvas_->update();
}

// Called after the model has been changed, never before, since current_ still holds the state to
// go back to.
void ReportDesigner::commit() {
  const QByteArray now = saveReport(report_);
  // Calls that changed nothing end here, so they add no undo step and do not throw away the redo
  // list.
  if (now == current_) return;
  undo_.push_back(current_);
  current_ = now;
  // A new edit starts from the present state, so the undone states no longer follow from it.
  redo_.clear();
  updateActions();
}

void ReportDesigner::restore(const QByteArray& state) {
  // The names are read first, because replacing the report destroys the bands and objects that
  // band_ and selection_ point to.
  const QString bandName = band_ ? band_->name : QString();
  QStringList names;
  for (const ReportObject* object : selection_) names << object->name;
  report_ = loadReport(state);
  // Set directly and not through commit(), which would record the step back as a new edit and
  // clear redo_.
  current_ = state;
  // A band that does not exist under that name in the restored state leaves nothing selected;
  // objects are looked up only inside the band that was found.
  band_ = bandName.isEmpty() ? nullptr : report_.findBand(bandName);
  selection_.clear();
  if (band_) {
    for (const QString& name : names)
      if (ReportObject* object = band_->findObject(name)) selection_.push_back(object);
  }
  fillTree();
  canvas_->relayout();
  showSelection();
}

// Moves the present state to redo_ and the latest one from undo_ into its place. With A and B in
// undo_ and C current, it restores B and leaves A to undo and C to redo.
void ReportDesigner::undo() {
  if (undo_.empty()) return;
  redo_.push_back(current_);
  // A copy, because the list's last element is removed before restore() uses it.
  const QByteArray state = undo_.back();
  undo_.pop_back();
  restore(state);
}

// The mirror of undo(): the present state goes back to undo_ and the last undone one is loaded.
void ReportDesigner::redo() {
  if (redo_.empty()) return;
  undo_.push_back(current_);
  const QByteArray state = redo_.back();
  redo_.pop_back();
  restore(state);
}

bool ReportDesigner::modified() const {
  // Compares contents and not the number of steps, so a report brought back to its starting state,
  // by undo or by hand, counts as unmodified.
  return current_ != original_;
}

void ReportDesigner::updateActions() {
  if (undoAction_) undoAction_->setEnabled(canUndo());
  if (redoAction_) redoAction_->setEnabled(canRedo());
  if (deleteAction_) deleteAction_->setEnabled(band_ != nullptr);
  if (previewAction_) previewAction_->setEnabled(true);
}

// Accepting needs no copying, as the report already has the edits. Rejecting with changes asks
// first.
void ReportDesigner::done(int result) {
  if (result == QDialog::Rejected && modified()) {
    const ui::Button answer =
        ui::dialogs().message({QStringLiteral("¿Desea guardar los cambios del diseño del reporte?"),
                               QString(),
                               ui::MessageIcon::Question,
                               {ui::Button::Yes, ui::Button::No, ui::Button::Cancel}});
    // Cancelling the question, or closing it without an answer, keeps the designer open with its
    // edits.
    if (answer == ui::Button::Cancel || answer == ui::Button::None) return;
    if (answer == ui::Button::Yes) {
      // Goes to the base class with Accepted, so a caller sees the same result as from the save
      // button.
      QDialog::done(QDialog::Accepted);
      return;
    }
    // The edits were made in the caller's report itself, so discarding them means loading the
    // starting snapshot back into it.
    restore(original_);
  }
  QDialog::done(result);
}

}  // namespace zentio::report
