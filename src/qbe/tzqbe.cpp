/*
 * Runs the query-by-example dialog from the button's call to the criteria text handed back.
 * prepare() loads the call into the members and the grids, showModal() lets the user edit, and
 * done() holds back an accept until closingChecksPass() agrees. Only after an accept do readBack()
 * and AsignarSQL() turn the grids, ticks and ordering into filtros_, campos_ and text. Row i of
 * GrdQbe stands for campos_[i] throughout. An open cell editor must be committed before the grids
 * are read for the result, since its cell keeps the old text until then.
 */
#include "qbe/tzqbe.h"

#include "dialogs/dialogs.h"
#include "qbe/core/criteria_text.h"
#include "qbe/qbe_expression_delegate.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"
#include "util/strings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace zentio::qbe {

namespace {

TZQBE*& shownDialog() {
  static TZQBE* dialog = nullptr;
  return dialog;
}

// Sets the module-level reference for the time the dialog is shown.
class ShownDialog {
 public:
  // Remembers the dialog shown before, so that when one TZQBE opens over another, activo() goes
  // back to the outer one once the inner closes.
  explicit ShownDialog(TZQBE* dialog) : previous_(shownDialog()) { shownDialog() = dialog; }
  ~ShownDialog() { shownDialog() = previous_; }
  ShownDialog(const ShownDialog&) = delete;
  ShownDialog& operator=(const ShownDialog&) = delete;

 private:
  TZQBE* previous_;
};

QString ownerClassName(const QWidget* owner) {
  if (owner == nullptr) return {};
  const QVariant named = owner->property("className");
  if (named.isValid() && !named.toString().isEmpty()) return named.toString();
  // Our forms are plain C++ classes: their dynamic type names them, without the namespace.
  int status = 0;
  // __cxa_demangle allocates with malloc, so the buffer must go back through std::free, not
  // delete. When it fails, Qt's class name stands in.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(typeid(*owner).name(), nullptr, nullptr, &status), std::free);
  const QString name = status == 0 && demangled ? QString::fromLatin1(demangled.get())
                                                : QString::fromLatin1(owner->metaObject()->className());
  // Keeps what follows the last scope mark: "zentio::TFrmNmVorel" gives "TFrmNmVorel", and a name
  // without one stays whole.
  const qsizetype scope = name.lastIndexOf(QLatin1String("::"));
  return scope < 0 ? name : name.mid(scope + 2);
}

bool hasEmployeeField(const TArCamposList& campos) {
  return std::any_of(campos.begin(), campos.end(),
                     [](const TArCampos& c) { return c.lStNombCampo.toUpper().contains(QLatin1String("COD_EMPL")); });
}

bool anyValue(const QTableWidget* grid) {
  for (int row = 0; row < grid->rowCount(); ++row) {
    if (!util::trim(grid->item(row, 1)->text()).isEmpty()) return true;
  }
  return false;
}

void clearValues(QTableWidget* grid) {
  for (int row = 0; row < grid->rowCount(); ++row) grid->item(row, 1)->setText(QString());
}

}  // namespace

TZQBE::TZQBE(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("ZQBE"));
  setWindowTitle(QStringLiteral("ZENTIO QBE - Query by Example Ver 22.0.1.1"));
  setToolTip(QStringLiteral("Escriba las letras del Campo que esta buscando "));
  FNameOwner = ownerClassName(owner);

  auto* layout = new QVBoxLayout(this);
  PgcQbe = new QTabWidget;
  PgcQbe->setObjectName(QStringLiteral("PgcQbe"));
  // The pages, the panel and ChkVistaPrevia are null until the build calls have run, so these come
  // before the lines that add them.
  buildGeneralPage();
  buildFilterPage();
  PgcQbe->addTab(TbsGeneral, QStringLiteral("General"));
  PgcQbe->addTab(TbsConsultas, QStringLiteral("Consultas"));
  layout->addWidget(PgcQbe, 1);
  buildPreview();
  layout->addWidget(GrpVistaPrevia);

  auto* buttons = new QHBoxLayout;
  BtnAyuda = new QPushButton(QStringLiteral("Ayuda"));
  BtnAyuda->setObjectName(QStringLiteral("BtnAyuda"));
  buttons->addWidget(BtnAyuda);
  buttons->addWidget(ChkVistaPrevia);
  buttons->addStretch(1);
  BtnAceptar = new QPushButton(QStringLiteral("Aceptar"));
  BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
  BtnCancelar = new QPushButton(QStringLiteral("Cancelar"));
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  // With autoDefault off, a focused button ignores Enter, which then reaches keyPressEvent and
  // accepts the dialog.
  for (QPushButton* b : {BtnAyuda, BtnAceptar, BtnCancelar}) b->setAutoDefault(false);
  connect(BtnAceptar, &QPushButton::clicked, this, [this] { acceptPressed(); });
  connect(BtnCancelar, &QPushButton::clicked, this, [this] { reject(); });
  buttons->addWidget(BtnAceptar);
  buttons->addWidget(BtnCancelar);
  layout->addLayout(buttons);

  buildMenus();
  resize(900, 560);
}

TZQBE::~TZQBE() = default;

TZQBE* TZQBE::activo() {
  return shownDialog();
}

bool TZQBE::FboGn_LlamarQBE(QbeDialogCall& call) {
  prepare(call);
  bool accepted = false;
  {
    // The scope ends before the results are read, so by then activo() answers the previous dialog
    // or null.
    const ShownDialog shown(this);
    accepted = ui::dialogs().showModal(*this) == QDialog::Accepted;
  }
  if (accepted) {
    readBack(call);
    QString criteria;
    // This also stores each row's expression into campos_, so campos_ is copied back to the call
    // only afterwards.
    AsignarSQL(campos_, call.clauswhere, static_cast<int>(campos_.size()), criteria);
    call.criterios += criteria;
  }
  // A cancel leaves the entries and the filters as they came.
  if (accepted) call.campos = campos_;
  call.filtros = filtros_;
  return accepted;
}

// The order matters: the date format, filtros_ and campos_ are set first, because the table
// prefix, the grid and the filter page are worked out from them.
void TZQBE::prepare(const QbeDialogCall& call) {
  FBoNmContr = call.FBoNmContr;
  FBoBiEmple = call.FBoBiEmple;
  restringir_ = call.Restingir;
  // Asked whatever the button's PregTodo says: a query of every record is always confirmed.
  preguntarTodo_ = true;

  FStFormatoFecha = call.FormatoFecha;
  if (!util::trim(FStFormatoFecha).isEmpty() && FStFormatoFecha != ui::application().shortDateFormat()) {
    ui::application().setShortDateFormat(FStFormatoFecha);
  }
  SetupConsultas();

  gBoPermiteFiltros = call.PermiteFiltro;
  filtros_ = call.filtros;
  filtros_.FStValorIndicador.truncate(kIndicatorCapacity);
  campos_ = call.campos;
  const QString table = call.FStTabla.left(255);
  // Only a single table with a COD_EMPL field among the entries gets a prefix: "A" gives "A.",
  // while "A,B", an empty name or a list without such a field leaves it empty.
  gStTabla = (!table.isEmpty() && !table.contains(u',') && hasEmployeeField(campos_)) ? table + u'.' : QString();

  FStFormatoSesion = FStFormatoFecha;
  fillCriteriaGrid(campos_);
  prepareFilterPage();
  LstOrden->clear();
  preparePreview(call);
}

void TZQBE::fillCriteriaGrid(const TArCamposList& campos) {
  GrdQbe->clearContents();
  // One row per entry, in the same order, so a row number serves as an index into campos_.
  GrdQbe->setRowCount(static_cast<int>(campos.size()));
  const QString hint = GrdQbe->toolTip();
  for (int row = 0; row < GrdQbe->rowCount(); ++row) {
    const TArCampos& campo = campos[static_cast<std::size_t>(row)];
    const QStringList cells{campo.lStDescCampo, expressionShown(campo, FStFormatoSesion), campo.lStTipoCampo,
                            campo.lStNombCampo};
    for (int column = 0; column < 4; ++column) {
      auto* item = new QTableWidgetItem(cells.at(column));
      // Only the expression is typed in; the other columns describe the field.
      if (column != 1) item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      // The description may be wider than its column: its hint shows it whole.
      item->setToolTip(column == 0 ? campo.lStDescCampo : hint);
      GrdQbe->setItem(row, column, item);
    }
  }
}

void TZQBE::prepareFilterPage() {
  if (!gBoPermiteFiltros) {
    PgcQbe->setTabVisible(1, false);
    return;
  }
  const QString letters = QString::fromLatin1(kIndicatorLetters);
  for (int i = 0; i < letters.size(); ++i) {
    // Letter i of kIndicatorLetters belongs to estados_[i], so the two must keep the same order:
    // "AP" ticks the first and third boxes.
    estados_[static_cast<std::size_t>(i)]->setChecked(filtros_.FStValorIndicador.contains(letters.at(i)));
  }
  ChkFiltroContr->setChecked(filtros_.FBoFiltroAdicionalContr);
  ChkFiltroEmple->setChecked(filtros_.FBoFiltroAdicionalEmple);
  if (filtros_.FBoFiltroAdicionalContr) {
    for (int row = 0; row < kContractFilterCount; ++row)
      GrdContratos->item(row, 1)->setText(filtros_.contrato[static_cast<std::size_t>(row)]);
  }
  if (filtros_.FBoFiltroAdicionalEmple) {
    for (int row = 0; row < kBiodataFilterCount; ++row)
      GrdBiodata->item(row, 1)->setText(filtros_.biodata[static_cast<std::size_t>(row)]);
  }
  const int contractsTab = PgcFiltros->indexOf(TbsContratos);
  const int biodataTab = PgcFiltros->indexOf(TbsBiodata);
  if (FBoNmContr) {
    // The base statement joins the contracts already: only the biodata filter is left, given the whole page.
    PgcQbe->setTabVisible(1, true);
    PgcFiltros->setTabVisible(contractsTab, false);
    PgcFiltros->setTabVisible(biodataTab, true);
    GrpFiltro->setVisible(false);
    PgcFiltros->setMinimumWidth(620);
    GrdBiodata->setColumnWidth(1, 400);
  } else {
    // When the statement does not mention the contracts, the page needs a COD_EMPL field to
    // appear, and its biodata tab goes if BI_EMPLE is already mentioned.
    PgcQbe->setTabVisible(1, hasEmployeeField(campos_));
    PgcFiltros->setTabVisible(contractsTab, true);
    GrpFiltro->setVisible(true);
    PgcFiltros->setTabVisible(biodataTab, !FBoBiEmple);
    GrdBiodata->setColumnWidth(1, 188);
  }
}

// Reads the filter page without changing it. A ticked filter whose grid holds only blanks comes
// back with its flag off and empty texts; an unticked one has its flag off but keeps its texts.
// With "5" in the first contract row and the box unticked, contrato[0] is "5" and
// FBoFiltroAdicionalContr is false.
TQbeFiltros TZQBE::filtersShown() const {
  TQbeFiltros shown;
  shown.FBoFiltroAdicionalContr = ChkFiltroContr->isChecked() && anyValue(GrdContratos);
  shown.FBoFiltroAdicionalEmple = ChkFiltroEmple->isChecked() && anyValue(GrdBiodata);
  for (int row = 0; row < kContractFilterCount; ++row)
    shown.contrato[static_cast<std::size_t>(row)] =
        ChkFiltroContr->isChecked() && !shown.FBoFiltroAdicionalContr ? QString() : GrdContratos->item(row, 1)->text();
  for (int row = 0; row < kBiodataFilterCount; ++row)
    shown.biodata[static_cast<std::size_t>(row)] =
        ChkFiltroEmple->isChecked() && !shown.FBoFiltroAdicionalEmple ? QString() : GrdBiodata->item(row, 1)->text();
  const QString letters = QString::fromLatin1(kIndicatorLetters);
  for (int i = 0; i < letters.size(); ++i) {
    // Letters follow the order of the boxes, not of the clicks: Jubilados ticked before Activos
    // still gives "AJ".
    if (estados_[static_cast<std::size_t>(i)]->isChecked()) shown.FStValorIndicador += letters.at(i);
  }
  return shown;
}

void TZQBE::readBack(QbeDialogCall& /*call*/) {
  // A filter ticked without any value is no filter: its grid is left empty.
  if (ChkFiltroContr->isChecked() && !anyValue(GrdContratos)) clearValues(GrdContratos);
  if (ChkFiltroEmple->isChecked() && !anyValue(GrdBiodata)) clearValues(GrdBiodata);
  filtros_ = filtersShown();
}

void TZQBE::AsignarSQL(TArCamposList& nombres1, int clauswhere, int CantCampos, QString& result) {
  commitEditors();
  QStringList expressions;
  for (int row = 0; row < CantCampos && row < GrdQbe->rowCount(); ++row) expressions.append(expression(row));
  result = asignarSQL(nombres1, expressions, criteriaInput(clauswhere));
}

// The sort fields keep the order of LstOrden's rows. This does not commit open editors, so
// AsignarSQL does that before it reads the expressions.
QbeCriteriaInput TZQBE::criteriaInput(int clauswhere) const {
  QbeCriteriaInput input;
  input.tablePrefix = gStTabla;
  input.datePlaceholder = FStFormatoSesion;
  input.dateSeparator = util::formatSettings().dateSeparator;
  input.clauswhere = clauswhere;
  for (int i = 0; i < LstOrden->count(); ++i) input.ordering.append(LstOrden->item(i)->text());
  return input;
}

QString TZQBE::expression(int row) const {
  const QTableWidgetItem* item = GrdQbe->item(row, 1);
  return item ? item->text() : QString();
}

void TZQBE::setExpression(int row, const QString& text) {
  if (QTableWidgetItem* item = GrdQbe->item(row, 1)) item->setText(text);
}

bool TZQBE::isDateRow(int row) const {
  const QTableWidgetItem* type = GrdQbe->item(row, 2);
  return type && type->text() == u"D";
}

// Each grid has its own delegate, and one with no open editor does nothing, so this can be called
// whether or not a cell is being edited.
void TZQBE::commitEditors() {
  for (QbeExpressionDelegate* delegate : {criteriaDelegate_, contractDelegate_, biodataDelegate_})
    delegate->commitOpenEditor();
}

void TZQBE::acceptPressed() {
  // Filtered by contracts, biodata or status, the query is not one of every record: it is not questioned.
  const bool statusTicked = std::any_of(estados_.begin(), estados_.end(), [](QCheckBox* b) { return b->isChecked(); });
  // Cleared before accept(), because accept() runs closingChecksPass() through done().
  if (ChkFiltroContr->isChecked() || ChkFiltroEmple->isChecked() || statusTicked) preguntarTodo_ = false;
  accept();
}

// Decides whether an accept may close the dialog. A restricted query needs text in some row and is
// refused without a choice; otherwise a query without criteria needs the user's Yes.
bool TZQBE::closingChecksPass() {
  commitEditors();
  if (restringir_) {
    QString all;
    for (int row = 0; row < GrdQbe->rowCount(); ++row) all += expression(row);
    if (all.isEmpty()) {
      ui::MessageRequest request;
      request.text = QStringLiteral("Query Restringido a Filtrar Siempre");
      request.icon = ui::MessageIcon::Warning;
      request.buttons = {ui::Button::Ok};
      ui::dialogs().message(request);
      return false;
    }
  } else if (preguntarTodo_) {
    QString all;
    for (int row = 0; row < GrdQbe->rowCount(); ++row) {
      // A row still showing the bare date format holds no criterion: with "dd/mm/yyyy" as the
      // format, left in one row while the others are empty, the question is still asked.
      if (!util::sameText(expression(row), FStFormatoSesion)) all += expression(row);
    }
    if (all.isEmpty()) {
      ui::MessageRequest request;
      request.text = QStringLiteral("Consulta Todos los Registros ?");
      request.icon = ui::MessageIcon::Question;
      request.buttons = {ui::Button::Yes, ui::Button::No};
      if (ui::dialogs().message(request) != ui::Button::Yes) return false;
    }
  }
  return true;
}

// QDialog sends both accept() and reject() through here, so the checks cover the button and Enter
// alike, while a cancel skips them. Returning without the base call leaves the dialog open.
void TZQBE::done(int result) {
  if (result == QDialog::Accepted && !closingChecksPass()) return;
  QDialog::done(result);
}

void TZQBE::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter accepts from anywhere, without the Accept button's exemption for filtered queries.
    accept();
    return;
  }
  // Escape still cancels through the base class.
  QDialog::keyPressEvent(event);
}

void TZQBE::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Starts on the first page, whatever prepareFilterPage() did to the tabs.
  PgcQbe->setCurrentWidget(TbsGeneral);
  EdtBuscar->setFocus();
}

}  // namespace zentio::qbe
