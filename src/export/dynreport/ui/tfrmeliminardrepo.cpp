/*
 * Deletes the stored reports the user marks in a list, one server call after another, and tells
 * the caller whether any went. listReports must run first to open the rows and reset the result.
 * BtnAceptarClick then turns the marked grid rows into report numbers, finds each again by its
 * number and deletes it. The outcome is gathered in deleted_, which EliminarReporteDinamico hands
 * back once the dialog has closed.
 */
#include "export/dynreport/ui/tfrmeliminardrepo.h"

#include "dialogs/dialogs.h"
#include "export/dynreport/dynamic_report.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "util/scope_exit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentio::dynreport {

TFrmEliminarDRepo::TFrmEliminarDRepo(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmEliminarDRepo"));
  setWindowTitle(QString::fromUtf8(kCaption));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("<b>Eliminación de </b><br><b>Reportes Dinámicos</b>"), this);
  title->setObjectName(QStringLiteral("LblTitulo"));
  layout->addWidget(title);
  auto* prompt = new QLabel(QStringLiteral("&Seleccione los Reportes a Eliminar :"), this);
  prompt->setObjectName(QStringLiteral("LblSeleccion"));
  layout->addWidget(prompt);
  DBGrdReportes = new ui::TZentioDBgrid(this);
  DBGrdReportes->setObjectName(QStringLiteral("DBGrdReportes"));
  DBGrdReportes->setDataSource(&DtsGnDrepo);
  DBGrdReportes->setColumns({QStringLiteral("NOM_DREP")});
  DBGrdReportes->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Several reports can be marked together with Ctrl or Shift; BtnAceptarClick handles them under
  // one question.
  DBGrdReportes->setSelectionMode(QAbstractItemView::ExtendedSelection);
  DBGrdReportes->horizontalHeader()->setStretchLastSection(true);
  DBGrdReportes->setMinimumSize(360, 220);
  prompt->setBuddy(DBGrdReportes);
  layout->addWidget(DBGrdReportes, 1);
  auto* buttons = new QHBoxLayout;
  BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
  BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  buttons->addStretch();
  buttons->addWidget(BtnAceptar);
  buttons->addWidget(BtnCancelar);
  layout->addLayout(buttons);
  connect(BtnAceptar, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnAceptarClick(); }); });
  // Cancel needs no handler of its own, since nothing is changed before "&Aceptar".
  connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TFrmEliminarDRepo::~TFrmEliminarDRepo() {
  // The grid is destroyed by the QWidget base, after DtsGnDrepo and data_ are gone, so it has to
  // let go of the data source here.
  DBGrdReportes->setDataSource(nullptr);
}

void TFrmEliminarDRepo::listReports(data::SDCOMConnection* connection, const QString& program, const QString& title) {
  data_.setConnection(connection);
  title_ = title;
  // Reset before the open, so a dialog used twice does not report the deletions of its first use,
  // even when the new listing fails.
  deleted_ = false;
  data_.openReports(program);
  if (db::Field* name = data_.QryGnDrepo.findField(QStringLiteral("NOM_DREP")))
    name->setDisplayLabel(QStringLiteral("Nombre del Reporte"));
  DBGrdReportes->setColumns({QStringLiteral("NOM_DREP")});
}

void TFrmEliminarDRepo::EliminarReporteDinamico(data::SDCOMConnection* pDCServidor, std::int16_t /*pSmCodiEmpr*/,
                                                bool& pBoEliminoReporte, const QString& pStTituloForma,
                                                const QString& /*pNombreForma*/, const QString& /*pStPassWord*/,
                                                const QString& /*pStCodiUsua*/, const QString& pStNombProg) {
  // Set before anything can throw, so the caller reads false if the listing fails.
  pBoEliminoReporte = false;
  listReports(pDCServidor, pStNombProg, pStTituloForma);
  ui::dialogs().showModal(*this);
  // The dialog's result code is not used: it closes as accepted even when no row was marked or the
  // question was refused. Only deleted_ tells the difference.
  pBoEliminoReporte = deleted_;
}

void TFrmEliminarDRepo::BtnAceptarClick() {
  // The dialog closes whatever happens; an error still reaches the application's handler.
  util::ScopeExit close([this] { accept(); });
  const QModelIndexList rows =
      DBGrdReportes->selectionModel() ? DBGrdReportes->selectionModel()->selectedRows() : QModelIndexList();
  if (rows.isEmpty()) return;
  if (!ui::dialogs().confirm(QString::fromUtf8(kDeleteQuestion), title_)) return;
  data::SClientDataSet& reports = data_.QryGnDrepo;
  const db::Field& number = reports.fieldByName(QStringLiteral("RMT_DREP"));
  // All numbers are read before the first deletion, because deleting shifts the rows below. With
  // rows 1 and 3 marked, removing row 1 moves the old row 3 to position 2, and index 3 would then
  // name a report the user did not mark.
  std::vector<db::Variant> numbers;
  numbers.reserve(static_cast<size_t>(rows.size()));
  for (const QModelIndex& row : rows) numbers.push_back(reports.valueAt(row.row(), number));
  for (const db::Variant& value : numbers) {
    // A number no longer found in the dataset is passed over and does not count as a deletion.
    if (!reports.locate(QStringLiteral("RMT_DREP"), value)) continue;
    reports.deleteRecord();  // sent to the server at once
    // Set after each deletion that succeeds. If the second of three throws, the first stays
    // deleted and deleted_ is already true, while the third is not tried.
    deleted_ = true;
  }
}

}  // namespace zentio::dynreport
