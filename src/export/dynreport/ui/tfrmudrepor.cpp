/*
 * Builds a report from the fields a user moves between two lists, then previews, edits or stores
 * it. IniciarReporteDinamico has to run first, because it supplies the connection, the records and
 * the program name the other methods read. CargarCampos then fills the left list, and
 * BtnGenerarClick turns the right list into FrxReport, the one working template that preview,
 * design and storing share. Each of those displays goes through prepareReport, which binds the
 * data sets and variables and runs the template. AbrirReporteDinamico skips the lists and loads
 * FrxReport from a stored plan instead.
 */
#include "export/dynreport/ui/tfrmudrepor.h"

#include "data/sdcomconnection.h"
#include "dialogs/dialogs.h"
#include "export/dynreport/dynamic_report.h"
#include "report/report_engine.h"
#include "report/ui/report_designer.h"
#include "report/ui/report_preview.h"
#include "ui/controls/tzslistcodigo.h"
#include "ui/services/application.h"
#include "util/exceptions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentio::dynreport {

namespace {

// Inside a QDialog a push button is auto-default, so Enter would press whichever one has the
// focus. Turning that off leaves Enter to the single default button set in the constructor.
QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setAutoDefault(false);
  return b;
}

ui::TZsListCodigo* fieldList(QWidget* parent, const char* name) {
  auto* list = new ui::TZsListCodigo(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setMinimumSize(200, 260);
  return list;
}

}  // namespace

// Qt hides a visible window when its flags change, so this has to run before the preview is shown.
void dynamicReportPreviewSettings(QWidget& previewWindow) {
  previewWindow.setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  previewWindow.setWindowTitle(ui::application().title());
}

// The starting template is fetched once into starting_; each generation builds from it, not from
// the previous result.
TFrmUDRepor::TFrmUDRepor(QWidget* parent) : QDialog(parent), starting_(startingTemplate()) {
  setObjectName(QStringLiteral("FrmUDRepor"));
  setWindowTitle(QString::fromUtf8(kCaption));
  auto* layout = new QVBoxLayout(this);
  auto* lists = new QGridLayout;
  auto* available = new QLabel(QStringLiteral("Campos &Disponibles"), this);
  auto* chosen = new QLabel(QStringLiteral("Campos &Seleccionados"), this);
  ZLCDisp = fieldList(this, "ZLCDisp");
  ZLCSele = fieldList(this, "ZLCSele");
  available->setBuddy(ZLCDisp);
  chosen->setBuddy(ZLCSele);
  auto* moves = new QVBoxLayout;
  SpBtnAgregar = button(this, QStringLiteral(">"), "SpBtnAgregar");
  SpBtnAgregarTodos = button(this, QStringLiteral(">>"), "SpBtnAgregarTodos");
  SpBtnQuitar = button(this, QStringLiteral("<"), "SpBtnQuitar");
  SpBtnQuitarTodos = button(this, QStringLiteral("<<"), "SpBtnQuitarTodos");
  SpBtnAgregar->setToolTip(QStringLiteral("Agregar los campos marcados"));
  SpBtnAgregarTodos->setToolTip(QStringLiteral("Agregar todos los campos"));
  SpBtnQuitar->setToolTip(QStringLiteral("Quitar los campos marcados"));
  SpBtnQuitarTodos->setToolTip(QStringLiteral("Quitar todos los campos"));
  moves->addStretch();
  for (QPushButton* b : {SpBtnAgregar, SpBtnAgregarTodos, SpBtnQuitar, SpBtnQuitarTodos}) moves->addWidget(b);
  moves->addStretch();
  lists->addWidget(available, 0, 0);
  lists->addWidget(chosen, 0, 2);
  lists->addWidget(ZLCDisp, 1, 0);
  lists->addLayout(moves, 1, 1);
  lists->addWidget(ZLCSele, 1, 2);
  layout->addLayout(lists);

  auto* nameRow = new QHBoxLayout;
  auto* nameLabel = new QLabel(QStringLiteral("&Nombre :"), this);
  EdtNomRepo = new QLineEdit(QStringLiteral("Reporte Dinámico 1"), this);
  EdtNomRepo->setObjectName(QStringLiteral("EdtNomRepo"));
  EdtNomRepo->setMaxLength(50);
  nameLabel->setBuddy(EdtNomRepo);
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(EdtNomRepo, 1);
  layout->addLayout(nameRow);

  auto* buttons = new QHBoxLayout;
  BtnGenerar = button(this, QStringLiteral("&Generar"), "BtnGenerar");
  BtnPreview = button(this, QStringLiteral("&Preview"), "BtnPreview");
  BtnDiseno = button(this, QStringLiteral("&Diseño"), "BtnDiseno");
  BtnGuardar = button(this, QStringLiteral("&Guardar"), "BtnGuardar");
  BtnGuardar->setToolTip(QStringLiteral("Guardar en el Menú"));
  BtnSalir = button(this, QStringLiteral("Sa&lir"), "BtnSalir");
  BtnPreview->setDefault(true);
  for (QPushButton* b : {BtnGenerar, BtnPreview, BtnDiseno, BtnGuardar}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(BtnSalir);
  layout->addLayout(buttons);
  // Nothing has been generated yet, so FrxReport holds no layout to preview, design or store.
  setDesignButtons(false);

  // The handlers let their exceptions out. Running them inside guarded catches those at the
  // button, since an exception must not travel through Qt's signal delivery.
  const auto wire = [this](QPushButton* b, void (TFrmUDRepor::*handler)()) {
    connect(b, &QPushButton::clicked, this, [this, handler] { ui::guarded([this, handler] { (this->*handler)(); }); });
  };
  wire(SpBtnAgregar, &TFrmUDRepor::moveSelectedToReport);
  wire(SpBtnAgregarTodos, &TFrmUDRepor::moveAllToReport);
  wire(SpBtnQuitar, &TFrmUDRepor::moveSelectedBack);
  wire(SpBtnQuitarTodos, &TFrmUDRepor::moveAllBack);
  wire(BtnGenerar, &TFrmUDRepor::BtnGenerarClick);
  wire(BtnPreview, &TFrmUDRepor::BtnPreviewClick);
  wire(BtnDiseno, &TFrmUDRepor::BtnDisenoClick);
  wire(BtnGuardar, &TFrmUDRepor::BtnGuardarClick);
  connect(BtnSalir, &QPushButton::clicked, this, &QDialog::reject);
  connect(ZLCDisp, &QListWidget::itemDoubleClicked, this, [this] { moveSelectedToReport(); });
  connect(ZLCSele, &QListWidget::itemDoubleClicked, this, [this] { moveSelectedBack(); });
}

TFrmUDRepor::~TFrmUDRepor() = default;

// Starts a session for one host screen. The connection and the record set are kept as plain
// pointers and not deleted here, so both must outlive the dialog's use of them. The two result
// flags are cleared so that CreoReporte and GeneroReporte speak of this session alone.
void TFrmUDRepor::IniciarReporteDinamico(data::SDCOMConnection* pDCServidor, std::int16_t pSmCodiEmpr, db::DataSet* pQr,
                                         bool pBoUsuaAudi, const QString& pStTituloForma, const QString& pNombreForma,
                                         const QString& pStCodiUsua, const QString& pStNombProg) {
  data_.setConnection(pDCServidor);
  dbComponents_.DefaultDatabase = pDCServidor;
  dbComponents_.connections = {{QString::fromLatin1(kConnectionName), pDCServidor}};
  qryDatos_ = pQr;
  gBoUsuaAudi = pBoUsuaAudi;
  gStTituloForma = pStTituloForma;
  gStNombreForma = pNombreForma;
  gStCodUsua = pStCodiUsua;
  gStNomProg = pStNombProg;
  gSmCodEmpr = pSmCodiEmpr;
  gBoGeneroReporte = false;
  gBoCreoReporte = false;
  data_.openCompany(pSmCodiEmpr);
  setWindowTitle(QStringLiteral("ZentiO - ") + pStTituloForma);
}

// Both lists are emptied first, so a second call leaves no field of the earlier data set behind.
// The audit flag must already be set by IniciarReporteDinamico. The names come from pDataset while
// prepareReport reads qryDatos_, so the two need the same fields.
void TFrmUDRepor::CargarCampos(db::DataSet& pDataset) {
  ZLCDisp->clearCodigos();
  ZLCSele->clearCodigos();
  for (const ReportField& field : availableFields(pDataset, gBoUsuaAudi)) ZLCDisp->addCodigo(field.label, field.name);
}

void TFrmUDRepor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Qt sends a show event each time the dialog reappears. The flag limits FormShow to the first
  // one, so a report name typed by the user survives hiding and showing. It is set before the
  // call, so a failed FormShow is not repeated either.
  if (shown_) return;
  shown_ = true;
  ui::guarded([this] { FormShow(); });
}

void TFrmUDRepor::FormShow() {
  // Without a connection the stored numbers can't be read, and the name given in the constructor
  // stays.
  if (!data_.connection()) return;
  EdtNomRepo->setText(defaultReportName(data_.storedNumbers(gStNomProg)));
}

// Moves the selected entries, or all of them, to the end of the walk without keeping a separate
// index list. With A and B selected out of A, B, C, position 0 gives A, then B, then C is passed
// over and the loop ends at 1.
void TFrmUDRepor::moveEntries(ui::TZsListCodigo& from, ui::TZsListCodigo& to, bool all) {
  // Walking from the top, a moved entry is removed at once, so the walk stays on the same position.
  int i = 0;
  while (i < from.count()) {
    if (!all && !from.item(i)->isSelected()) {
      ++i;
      continue;
    }
    // Text and code are copied out before the removal, because afterwards position i belongs to
    // the next entry.
    const QString text = from.item(i)->text();
    const QString code = from.codigo(i);
    from.removeCodigo(i);
    // Name display fields are dropped on the way back instead of returning to the available list,
    // so moving one out of the report is final until CargarCampos runs again.
    if (&from == ZLCSele && isNameDisplayField(code)) continue;
    to.addCodigo(text, code);
  }
}

void TFrmUDRepor::moveSelectedToReport() {
  moveEntries(*ZLCDisp, *ZLCSele, false);
}
void TFrmUDRepor::moveAllToReport() {
  moveEntries(*ZLCDisp, *ZLCSele, true);
}
void TFrmUDRepor::moveSelectedBack() {
  moveEntries(*ZLCSele, *ZLCDisp, false);
}
void TFrmUDRepor::moveAllBack() {
  moveEntries(*ZLCSele, *ZLCDisp, true);
}

void TFrmUDRepor::setDesignButtons(bool enabled) {
  for (QPushButton* b : {BtnPreview, BtnDiseno, BtnGuardar}) b->setEnabled(enabled);
}

// Names are matched without regard to case. A name outside these four gives nullopt, which tells
// the caller that the dialog has no answer, as distinct from an empty value.
std::optional<db::Variant> TFrmUDRepor::reportValue(const QString& name) const {
  if (name.compare(QLatin1String("gStCodUsua"), Qt::CaseInsensitive) == 0) return db::Variant(gStCodUsua);
  if (name.compare(QLatin1String("gStNomProg"), Qt::CaseInsensitive) == 0) return db::Variant(gStNomProg);
  if (name.compare(QLatin1String("gStTitulo"), Qt::CaseInsensitive) == 0)
    return db::Variant(QString::fromUtf8(kTitlePrefix) + gStTituloForma);
  if (name.compare(QLatin1String("gStDefinicion"), Qt::CaseInsensitive) == 0) return db::Variant(QString());
  return std::nullopt;
}

static std::vector<report::DesignDataSet> designDataSets(
    const std::vector<std::pair<QString, const db::DataSet*>>& sets) {
  std::vector<report::DesignDataSet> result;
  result.reserve(sets.size());
  for (const auto& [name, dataSet] : sets) {
    // The host's record set is null until IniciarReporteDinamico supplies one; such an entry is
    // left out, so the designer can open with the company data alone.
    if (!dataSet) continue;
    report::DesignDataSet entry{name, {}};
    for (int i = 0; i < dataSet->fieldCount(); ++i) entry.fields << dataSet->field(i).fieldName().toUpper();
    result.push_back(std::move(entry));
  }
  return result;
}

std::vector<report::DesignDataSet> TFrmUDRepor::designFields() const {
  return designDataSets(
      {{QString::fromLatin1(kCompanyDataSetName), &data_.QryGnEmpre}, {QString::fromLatin1(kDataSetName), qryDatos_}});
}

// The engine is set up anew for each run, so the document reflects the current template and data
// sets. Data sets, functions and the variable callback are all in place before prepare is called.
report::Document TFrmUDRepor::prepareReport() {
  report::ReportEngine engine(FrxReport);
  engine.addDataSet(QString::fromLatin1(kCompanyDataSetName), data_.QryGnEmpre);
  if (qryDatos_) engine.addDataSet(QString::fromLatin1(kDataSetName), *qryDatos_);
  registerReportFunctions(engine);
  engine.OnGetValue = [this](const QString& name) { return reportValue(name); };
  // Declared after the engine and alive until the function returns, so it covers the whole prepare
  // call and is destroyed before the engine it refers to.
  ReportQueries queries(FrxReport, engine);
  return engine.prepare();
}

void TFrmUDRepor::BtnGenerarClick() {
  ui::BusyCursor busy;
  std::vector<ReportField> selected;
  selected.reserve(static_cast<size_t>(ZLCSele->count()));
  // The order of the right list becomes the order of the fields passed to the generator.
  for (int i = 0; i < ZLCSele->count(); ++i) selected.push_back({ZLCSele->item(i)->text(), ZLCSele->codigo(i)});
  // The whole working template is replaced, so changes made in the designer since the last
  // generation are lost.
  FrxReport = generateReport(starting_, selected);
  // Preparing once shows at once what would not run.
  prepareReport();
  // Reached only when the trial run raised nothing, so a first generation that fails leaves the
  // three design buttons disabled.
  gBoGeneroReporte = true;
  setDesignButtons(true);
}

void TFrmUDRepor::showDocument(report::Document document) {
  report::showPreview(std::move(document), ui::application().title(), this, [this](QWidget& window) {
    // A host callback replaces the default settings entirely; it has to set the title and flags
    // itself if it wants them.
    if (OnPreview) {
      OnPreview(window);
    } else {
      dynamicReportPreviewSettings(window);
    }
  });
}

void TFrmUDRepor::BtnPreviewClick() {
  showDocument(prepareReport());
}

void TFrmUDRepor::BtnDisenoClick() {
  report::ReportDesigner designer(FrxReport, this);
  designer.setDataFields(designFields());
  // This must be the name IniciarReporteDinamico registered in dbComponents_, or queries drawn in
  // the designer would refer to another connection.
  designer.setConnectionNames({QString::fromLatin1(kConnectionName)});
  designer.OnPreview = [this] { showDocument(prepareReport()); };
  ui::dialogs().showModal(designer);
  // The document is discarded; the run is there to raise an error in the edited template as soon
  // as the designer closes.
  prepareReport();
}

void TFrmUDRepor::BtnGuardarClick() {
  if (ui::dialogs().confirm(QString::fromUtf8(kStoreQuestion), gStTituloForma)) {
    try {
      data_.store(gStNomProg, gStCodUsua, EdtNomRepo->text(), storedTemplate(FrxReport));
      gBoCreoReporte = true;
    } catch (const std::exception& e) {
      // The flag is cleared even if an earlier store succeeded, so CreoReporte tells the result of
      // the latest attempt.
      gBoCreoReporte = false;
      throw Exception(QString::fromUtf8(kStoreFailed) + ui::exceptionMessage(e));
    }
  }
  // Runs after a successful store and also when the user declines. A failed store throws past it,
  // so the selection and the buttons stay for another try.
  ZLCSele->clearCodigos();
  setDesignButtons(false);
}

// Needs the program name from IniciarReporteDinamico, since a plan is looked up by program and
// number. When none is found nothing is shown and FrxReport keeps its content; otherwise the
// stored template replaces it.
void TFrmUDRepor::AbrirReporteDinamico(int pInRmt) {
  const std::optional<QByteArray> plan = data_.storedPlan(gStNomProg, pInRmt);
  if (!plan) return;
  FrxReport = templateFromStored(*plan);
  declareReportFunctions(FrxReport);
  showDocument(prepareReport());
}

}  // namespace zentio::dynreport
