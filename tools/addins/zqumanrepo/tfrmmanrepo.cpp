/*
 * Lists the stored dynamic reports in a grid filtered by program, previews one over the calling
 * screen's records, and deletes the selected ones. One client dataset holds the report rows:
 * refresh reads them and fills the combo, and showRows copies the wanted ones into the grid. The
 * grid keeps only text, so run and removeSelected turn the selection into program and number keys
 * and look the rows up again in the dataset. These methods share the dataset's cursor and start
 * from first, so none may count on where another left it.
 */
#include "tfrmmanrepo.h"

#include "addin_call.h"

#include "data/appserverdispatch.h"
#include "db/field.h"
#include "dialogs/dialogs.h"
#include "report/report_engine.h"
#include "report/template_json.h"
#include "report/ui/report_component.h"
#include "util/exceptions.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zentio::addins {

namespace {

const QString kCaption = QStringLiteral("ZentiO - Administrador de Reportes");
const QString kAll = QStringLiteral("(Todos)");

// The template itself (REP_PLAN) comes with the list, so run needs no second query. The order by
// program and number is also the order of the combo and of the grid, since neither sorts.
const QString kStatement = QStringLiteral(
    " SELECT ACT_USUA, ACT_HORA, ACT_ESTA, FOR_DREP, RMT_DREP, NOM_DREP, RUT_DREP, REP_PLAN  FROM GN_DREPO "
    " ORDER BY FOR_DREP, RMT_DREP ");

// Trimmed so that blanks around a stored value do not make two equal programs look different in
// the comparisons below.
QString text(const db::DataSet& dataSet, const char* name) {
  return dataSet.fieldByName(QString::fromLatin1(name)).asString().trimmed();
}

}  // namespace

TFrmManRepo::TFrmManRepo(QWidget* parent, const framework::AddinHost& host) : QDialog(parent), host_(host) {
  setObjectName(QStringLiteral("FrmManRepo"));
  setWindowTitle(kCaption);
  reports_.setProviderName(QStringLiteral("DtsPTemporal"));
  reports_.setRemoteServer(host_.provider);
  reports_.setCommandText(kStatement);
  // The result of applyUpdates is only a number, so the reason for a refusal is caught here and
  // kept in refusal_ for the exception that removeSelected raises.
  reports_.OnReconcileError = [this](db::ClientDataSet&, const db::EReconcileError& e, db::UpdateKind,
                                     db::ReconcileAction& action) {
    refusal_ = e.message();
    action = db::ReconcileAction::Abort;
  };
  // The controls must exist first: refresh reads the combo and fills the grid.
  buildControls();
  refresh();
}

void TFrmManRepo::buildControls() {
  CmbPrograma = new QComboBox(this);
  CmbPrograma->setObjectName(QStringLiteral("CmbPrograma"));
  auto* programLabel = new QLabel(QStringLiteral("&Programa :"), this);
  programLabel->setBuddy(CmbPrograma);
  GrdReportes = new QTableWidget(0, 5, this);
  GrdReportes->setObjectName(QStringLiteral("GrdReportes"));
  GrdReportes->setHorizontalHeaderLabels({QStringLiteral("Programa"), QStringLiteral("Número"),
                                          QStringLiteral("Nombre"), QStringLiteral("Usuario"),
                                          QStringLiteral("Fecha")});
  GrdReportes->setSelectionBehavior(QAbstractItemView::SelectRows);
  GrdReportes->setSelectionMode(QAbstractItemView::ExtendedSelection);
  GrdReportes->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GrdReportes->horizontalHeader()->setStretchLastSection(true);
  GrdReportes->verticalHeader()->hide();
  GrdReportes->setMinimumSize(560, 300);

  BtnEjecutar = new QPushButton(QStringLiteral("&Ejecutar"), this);
  BtnEjecutar->setObjectName(QStringLiteral("BtnEjecutar"));
  BtnEjecutar->setDefault(true);
  BtnEliminar = new QPushButton(QStringLiteral("E&liminar"), this);
  BtnEliminar->setObjectName(QStringLiteral("BtnEliminar"));
  BtnCerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
  BtnCerrar->setObjectName(QStringLiteral("BtnCerrar"));

  auto* top = new QHBoxLayout;
  top->addWidget(programLabel);
  top->addWidget(CmbPrograma, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnEjecutar);
  buttons->addWidget(BtnEliminar);
  buttons->addWidget(BtnCerrar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(GrdReportes, 1);
  layout->addLayout(buttons);

  // Changing the program only filters the rows already held; nothing is read again from the
  // server.
  connect(CmbPrograma, &QComboBox::currentIndexChanged, this, [this] { showRows(); });
  // Qt does not support exceptions that leave a slot, so the work that can raise runs inside
  // guarded.
  connect(BtnEjecutar, &QPushButton::clicked, this, [this] { guarded([this] { run(); }); });
  connect(GrdReportes, &QTableWidget::cellDoubleClicked, this, [this] { guarded([this] { run(); }); });
  connect(BtnEliminar, &QPushButton::clicked, this, [this] { guarded([this] { removeSelected(); }); });
  connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::accept);
}

// Also called after a deletion, so it tries to leave the user on the program chosen before the
// combo was rebuilt.
void TFrmManRepo::refresh() {
  reports_.close();
  reports_.open();
  QStringList programs;
  for (reports_.first(); !reports_.eof(); reports_.next()) {
    const QString program = text(reports_, "FOR_DREP");
    // Case is ignored here as in the filter of showRows: rows under "ABC" and "abc" give one
    // entry, spelled as in the first row, and that entry shows them both.
    if (!programs.contains(program, Qt::CaseInsensitive)) programs << program;
  }
  // The combo is empty only on the first call, made by the constructor; the calling screen's
  // program is then proposed.
  const QString chosen = CmbPrograma->count() ? CmbPrograma->currentText() : host_.program;
  // Clearing and filling the combo changes its index, which would run showRows on a half-built
  // list. The signals stay blocked and showRows is called once at the end.
  const QSignalBlocker quiet(CmbPrograma);
  CmbPrograma->clear();
  CmbPrograma->addItem(kAll);
  CmbPrograma->addItems(programs);
  // MatchFixedString compares the whole text without regard to case. A program with no reports
  // left is not found, and the choice falls back to the first entry, all programs.
  const int at = CmbPrograma->findText(chosen, Qt::MatchFixedString);
  CmbPrograma->setCurrentIndex(at >= 0 ? at : 0);
  showRows();
}

void TFrmManRepo::showRows() {
  // Entry 0 is the "all" entry, so it becomes an empty program, which the loop takes as no filter.
  const QString program = CmbPrograma->currentIndex() > 0 ? CmbPrograma->currentText() : QString();
  GrdReportes->setRowCount(0);
  for (reports_.first(); !reports_.eof(); reports_.next()) {
    if (!program.isEmpty() && text(reports_, "FOR_DREP").compare(program, Qt::CaseInsensitive) != 0) continue;
    const int row = GrdReportes->rowCount();
    GrdReportes->insertRow(row);
    const QStringList cells{text(reports_, "FOR_DREP"), text(reports_, "RMT_DREP"), text(reports_, "NOM_DREP"),
                            text(reports_, "ACT_USUA"), reports_.fieldByName(QStringLiteral("ACT_HORA")).displayText()};
    for (int c = 0; c < cells.size(); ++c) GrdReportes->setItem(row, c, new QTableWidgetItem(cells[c]));
  }
  // With the first row selected, run has a report to work on at once. An empty grid disables both
  // actions.
  if (GrdReportes->rowCount() > 0) GrdReportes->selectRow(0);
  BtnEjecutar->setEnabled(GrdReportes->rowCount() > 0);
  BtnEliminar->setEnabled(GrdReportes->rowCount() > 0);
}

// The keys come in grid order, top to bottom, whatever the order in which the rows were selected.
std::vector<TFrmManRepo::Key> TFrmManRepo::selectedKeys() const {
  std::vector<Key> keys;
  keys.reserve(static_cast<std::size_t>(GrdReportes->rowCount()));
  for (int row = 0; row < GrdReportes->rowCount(); ++row) {
    // Looking at the first column is enough because the grid selects whole rows.
    if (!GrdReportes->item(row, 0)->isSelected()) continue;
    keys.push_back({GrdReportes->item(row, 0)->text(), GrdReportes->item(row, 1)->text().toInt()});
  }
  return keys;
}

// Runs one report even when several are selected: the topmost one. An empty selection does
// nothing.
void TFrmManRepo::run() {
  const std::vector<Key> keys = selectedKeys();
  if (keys.empty()) return;
  const Key& key = keys.front();
  // The only records at hand are those of the calling screen, so a report made for another program
  // is refused before anything is loaded.
  if (key.program.compare(host_.program, Qt::CaseInsensitive) != 0) {
    throw Exception(QStringLiteral("El reporte es del programa %1: ejecútelo desde su pantalla.").arg(key.program));
  }
  db::DataSet* records = host_.dataSet;
  if (!records || !records->active() || records->isEmpty()) {
    throw Exception(QStringLiteral("No ha seleccionado registros para el Reporte."));
  }
  QByteArray plan;
  // The grid does not carry the template, so the row is found again by both parts of its key.
  for (reports_.first(); !reports_.eof(); reports_.next()) {
    if (text(reports_, "FOR_DREP").compare(key.program, Qt::CaseInsensitive) == 0 &&
        reports_.fieldByName(QStringLiteral("RMT_DREP")).asInteger() == key.number) {
      plan = reports_.fieldByName(QStringLiteral("REP_PLAN")).asBytes();
      break;
    }
  }
  if (plan.isEmpty()) return;  // a report without a template shows nothing

  report::Report report = report::loadReport(plan);
  report::ReportEngine engine(report);
  // The company of the session for the header, as the dynamic reports read it.
  db::ClientDataSet company(QStringLiteral("QryGnEmpre"));
  company.setRemoteServer(host_.provider);
  // A session with a company reads that one by its code, passed as a parameter. With company 0 the
  // statement picks the company marked as default instead.
  if (host_.company != 0) {
    company.setProviderName(QStringLiteral("DtsGnEmpre"));
    company.params().add(QStringLiteral("PSM_COD_EMPR"), db::FieldType::SmallInt).setValue(db::Variant(host_.company));
  } else {
    company.setProviderName(QStringLiteral("DtsPTemporal"));
    company.setCommandText(
        QStringLiteral(" SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR  "
                       "FROM GN_EMPRE  WHERE (EMP_DEFA='S')"));
  }
  company.open();
  engine.addDataSet(QStringLiteral("QryGnEmpre"), company);
  // The records belong to the calling screen. These two objects live until the method returns, so
  // they also cover the time the preview is open.
  db::BookmarkKeeper keep(*records);
  db::ControlsDisabled quiet(*records);
  engine.addDataSet(QStringLiteral("QryDatos"), *records);
  // Answers the names a template may ask for, without regard to case. Any other name returns
  // nullopt, which differs from gStDefinicion: that one is known and has an empty text.
  engine.OnGetValue = [this](const QString& name) -> std::optional<db::Variant> {
    if (name.compare(QLatin1String("gStCodUsua"), Qt::CaseInsensitive) == 0) return db::Variant(host_.user);
    if (name.compare(QLatin1String("gStNomProg"), Qt::CaseInsensitive) == 0) return db::Variant(host_.program);
    if (name.compare(QLatin1String("gStTitulo"), Qt::CaseInsensitive) == 0) {
      return db::Variant(QStringLiteral("Reporte Dinámico ") + host_.title);
    }
    if (name.compare(QLatin1String("gStDefinicion"), Qt::CaseInsensitive) == 0) return db::Variant(QString());
    return std::nullopt;
  };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  report::Document document;
  // Qt keeps override cursors on a stack for the whole application, so the one set above must be
  // removed on the failing path too, or the wait cursor would remain. On success it goes before
  // the preview opens.
  try {
    document = engine.prepare();
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
  report::ReportComponent preview(QStringLiteral("RptManRepo"));
  preview.showPreview(std::move(document), kCaption, this);
}

// Deletes in two stages: first in the client dataset, then on the server through applyUpdates. The
// user's confirmation comes before both.
void TFrmManRepo::removeSelected() {
  const std::vector<Key> keys = selectedKeys();
  if (keys.empty()) return;
  if (!ui::dialogs().confirm(QStringLiteral("Esta Seguro Desea Eliminar los Reportes Dinámicos Seleccionados?"),
                             kCaption)) {
    return;
  }
  // Program and number must both match, so deleting report 3 of one program leaves report 3 of
  // another in place.
  const auto chosen = [&keys](const QString& program, int number) {
    return std::any_of(keys.begin(), keys.end(), [&](const Key& k) {
      return k.number == number && k.program.compare(program, Qt::CaseInsensitive) == 0;
    });
  };
  // A deletion leaves the cursor on the following row, so next is called only when the row stays.
  // With rows 1, 2 and 3 and the first two chosen, advancing after deleting 1 would skip 2.
  reports_.first();
  while (!reports_.eof()) {
    if (chosen(text(reports_, "FOR_DREP"), reports_.fieldByName(QStringLiteral("RMT_DREP")).asInteger())) {
      reports_.deleteRecord();
    } else {
      reports_.next();
    }
  }
  // Emptied first so that a message from an earlier failure cannot appear in this one.
  refusal_.clear();
  // On a refusal the pending deletions are undone, so the dataset again holds the rows that the
  // grid still shows.
  if (reports_.applyUpdates(0) != 0) {
    reports_.cancelUpdates();
    throw Exception(QStringLiteral("Error al eliminar los Reportes Dinámicos: ") + refusal_);
  }
  refresh();
}

// Runs an action and turns what it raises into an error box, leaving the dialog open. EAbort is
// caught ahead of the rest and ends the action without a message.
void TFrmManRepo::guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    ui::dialogs().message({e.message(), kCaption, ui::MessageIcon::Error, {ui::Button::Ok}});
  } catch (const std::exception& e) {
    ui::dialogs().message({QString::fromUtf8(e.what()), kCaption, ui::MessageIcon::Error, {ui::Button::Ok}});
  }
}

}  // namespace zentio::addins
