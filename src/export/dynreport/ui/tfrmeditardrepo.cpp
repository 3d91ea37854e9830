/*
 * Lets the user rename stored reports and redesign their templates in a local copy of the rows,
 * sent to the server on acceptance. openReports must run before the dialog is used: it sets the
 * connection, user and program, and the provider that answers decides whether the design button is
 * shown. Name edits and designer results are both posted into QryGnDrepo's change log, and
 * beforePost checks and stamps them on the way. BtnAceptarClick then applies the log, while the
 * dataset's scroll and open events keep the design button in step with the current row.
 */
#include "export/dynreport/ui/tfrmeditardrepo.h"

#include "data/sdcomconnection.h"
#include "dialogs/dialogs.h"
#include "export/dynreport/dynamic_report.h"
#include "report/ui/report_designer.h"
#include "ui/controls/tdbedit.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "util/exceptions.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentio::dynreport {

namespace {

// Tells whether the current row holds values not yet posted. Those are not in the change log, so
// the callers look at changeCount() as well to know whether there is anything to send or drop.
bool pending(const data::SClientDataSet& dataSet) {
  return dataSet.state() == db::DataSetState::Edit || dataSet.state() == db::DataSetState::Insert;
}

}  // namespace

TFrmEditarDRepo::TFrmEditarDRepo(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmEditarDRepo"));
  setWindowTitle(QStringLiteral("ZentiO - "));
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("<b>Editar</b><br><b>Reportes Dinámicos</b>"), this);
  title->setObjectName(QStringLiteral("LblTitulo"));
  layout->addWidget(title);
  auto* prompt = new QLabel(QStringLiteral("&Seleccione el Reporte a Editar :"), this);
  layout->addWidget(prompt);
  DBGrdReportes = new ui::TZentioDBgrid(this);
  DBGrdReportes->setObjectName(QStringLiteral("DBGrdReportes"));
  DBGrdReportes->setDataSource(&DtsGnDrepo);
  DBGrdReportes->setSelectionBehavior(QAbstractItemView::SelectRows);
  DBGrdReportes->setSelectionMode(QAbstractItemView::SingleSelection);
  DBGrdReportes->horizontalHeader()->setStretchLastSection(true);
  DBGrdReportes->setMinimumSize(360, 200);
  prompt->setBuddy(DBGrdReportes);
  layout->addWidget(DBGrdReportes, 1);
  auto* nameRow = new QHBoxLayout;
  auto* nameLabel = new QLabel(QStringLiteral("&Nuevo Nombre Reporte"), this);
  DBENomDrep = new ui::TDBEdit(this);
  DBENomDrep->setObjectName(QStringLiteral("DBENomDrep"));
  DBENomDrep->setDataSource(&DtsGnDrepo);
  DBENomDrep->setDataField(QStringLiteral("NOM_DREP"));
  DBENomDrep->setMaxLength(50);
  nameLabel->setBuddy(DBENomDrep);
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(DBENomDrep, 1);
  layout->addLayout(nameRow);
  auto* buttons = new QHBoxLayout;
  BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
  BtnDiseno = new QPushButton(QStringLiteral("&Diseño"), this);
  BtnDiseno->setObjectName(QStringLiteral("BtnDiseno"));
  // Visibility and enabling are separate: openReports shows the button when the report provider
  // answers, and rowChanged enables it when the current row has a template.
  BtnDiseno->setVisible(false);
  BtnDiseno->setEnabled(false);
  BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  // In a QDialog, Enter presses an auto-default button. With that off, Enter in the name field
  // ends the edit without also pressing "&Aceptar".
  for (QPushButton* b : {BtnAceptar, BtnDiseno, BtnCancelar}) b->setAutoDefault(false);
  buttons->addStretch();
  buttons->addWidget(BtnAceptar);
  buttons->addWidget(BtnDiseno);
  buttons->addWidget(BtnCancelar);
  layout->addLayout(buttons);

  // The changes stay here until "&Aceptar".
  QryGnDrepo.setAutoApply(false);
  // The dataset's own audit handling is off because beforePost stamps the edited rows through
  // stampAudit.
  QryGnDrepo.setSAuditFields(false);
  QryGnDrepo.setSMainTable(QStringLiteral("GN_DREPO"));
  keepRefusedChanges(QryGnDrepo, &applyError_);
  QryGnDrepo.BeforePost = [this](db::DataSet&) { beforePost(); };
  QryGnDrepo.AfterScroll = [this](db::DataSet&) { rowChanged(); };
  QryGnDrepo.AfterOpen = [this](db::DataSet&) { rowChanged(); };

  connect(BtnAceptar, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnAceptarClick(); }); });
  connect(BtnDiseno, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnDisenoClick(); }); });
  connect(BtnCancelar, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnCancelarClick(); }); });
  // Qt sends editingFinished on Enter and when the field loses focus, so a typed name is posted
  // before the user goes on to another control.
  connect(DBENomDrep, &QLineEdit::editingFinished, this, [this] { ui::guarded([this] { DBENomDrepExit(); }); });
}

TFrmEditarDRepo::~TFrmEditarDRepo() {
  // The grid and the name field are child widgets, which the QWidget base destroys after this
  // class's members. They are detached here so that they never refer to a data source already
  // gone, and the hooks are cleared so that closing the dataset cannot call into a half-destroyed
  // dialog.
  QryGnDrepo.BeforePost = nullptr;
  QryGnDrepo.AfterScroll = nullptr;
  QryGnDrepo.AfterOpen = nullptr;
  DBGrdReportes->setDataSource(nullptr);
  DBENomDrep->setDataSource(nullptr);
}

void TFrmEditarDRepo::openReports(data::SDCOMConnection* connection, db::DataSet* pCds, const QString& title,
                                  const QString& user, const QString& program, std::int16_t company) {
  data_.setConnection(connection);
  QryGnDrepo.setRemoteServer(connection);
  qryDatos_ = pCds;
  title_ = title;
  user_ = user;
  program_ = program;
  setWindowTitle(QStringLiteral("ZentiO - ") + title);
  // Each attempt starts from a closed dataset. The command text comes before FORDREP is set, since
  // the parameters are made from the statement's markers.
  const auto open = [this](const char* provider) {
    QryGnDrepo.close();
    QryGnDrepo.setProviderName(QString::fromLatin1(provider));
    QryGnDrepo.setCommandText(editReportsStatement());
    QryGnDrepo.paramByName(QStringLiteral("FORDREP")).setAsString(program_);
    QryGnDrepo.open();
  };
  bool design = true;
  try {
    open("DtsPDRepo");
  } catch (const EAbort&) {
    // An abort is passed on as it is and does not lead to a second attempt with the other
    // provider.
    throw;
  } catch (const std::exception&) {
    // Without the report provider only the names can be changed here.
    design = false;
    // A failure of this second open is not caught and reaches the caller.
    open("DtsPTemporal");
  }
  BtnDiseno->setVisible(design);
  if (db::Field* name = QryGnDrepo.findField(QStringLiteral("NOM_DREP"))) {
    name->setDisplayLabel(QStringLiteral("Nombre del Reporte"));
    name->setRequired(false);  // checked by the dialog with its own message
  }
  DBGrdReportes->setColumns({QStringLiteral("NOM_DREP")});
  rowChanged();
  data_.openCompany(company);
}

void TFrmEditarDRepo::EditarReporteDinamico(data::SDCOMConnection* pDCServidor, db::DataSet* pCds,
                                            const QString& pStTituloForma, const QString& /*pNombreForma*/,
                                            const QString& pStCodiUsua, const QString& pStNombProg,
                                            std::int16_t pSmCodiEmpr) {
  openReports(pDCServidor, pCds, pStTituloForma, pStCodiUsua, pStNombProg, pSmCodiEmpr);
  ui::dialogs().showModal(*this);
}

void TFrmEditarDRepo::rowChanged() {
  // findField gives null when the rows have no REP_PLAN column, and the button then stays
  // disabled, as it does for a closed or empty dataset and for a row whose template is empty.
  const db::Field* plan = QryGnDrepo.active() ? QryGnDrepo.findField(QStringLiteral("REP_PLAN")) : nullptr;
  BtnDiseno->setEnabled(plan && !QryGnDrepo.isEmpty() && !plan->value().isEmptyOrNull());
}

void TFrmEditarDRepo::beforePost() {
  const db::Variant name = QryGnDrepo.fieldByName(QStringLiteral("NOM_DREP")).value();
  // A name of spaces only is refused too. The trimming serves the test alone: the name is stored
  // as typed.
  if (name.isEmptyOrNull() || name.toString().trimmed().isEmpty()) throw Exception(QString::fromUtf8(kInvalidName));
  if (QryGnDrepo.state() == db::DataSetState::Edit)
    stampAudit(QryGnDrepo, user_, data_.serverTime(), QStringLiteral("M"));
}

void TFrmEditarDRepo::DBENomDrepExit() {
  // The field can finish editing without a change, when the dataset is only browsing and there is
  // nothing to post.
  if (pending(QryGnDrepo)) QryGnDrepo.post();
}

void TFrmEditarDRepo::BtnDisenoClick() {
  if (QryGnDrepo.isEmpty()) return;
  const db::Variant plan = QryGnDrepo.fieldByName(QStringLiteral("REP_PLAN")).value();
  if (plan.isEmptyOrNull()) return;
  // A damaged template or one of a later version is told before anything changes.
  report::Report working = templateFromStored(plan.toBytes());
  bool designed = false;
  if (OnDesign) {
    designed = OnDesign(working);
  } else {
    report::ReportDesigner designer(working, this);
    std::vector<report::DesignDataSet> sets;
    for (const auto& [name, dataSet] : std::initializer_list<std::pair<const char*, const db::DataSet*>>{
             {kCompanyDataSetName, &data_.QryGnEmpre}, {kDataSetName, qryDatos_}}) {
      // qryDatos_ is null when the host gave no dataset; the designer then gets the company fields
      // only.
      if (!dataSet) continue;
      report::DesignDataSet entry{QString::fromLatin1(name), {}};
      for (int i = 0; i < dataSet->fieldCount(); ++i) entry.fields << dataSet->field(i).fieldName().toUpper();
      sets.push_back(std::move(entry));
    }
    designer.setDataFields(sets);
    designer.setConnectionNames({QStringLiteral("DCOMCnction")});
    // Closing the designer with acceptance but no modification counts as not designed, so no
    // change is logged.
    designed = ui::dialogs().showModal(designer) == QDialog::Accepted && designer.modified();
  }
  if (!designed) return;
  // An edit already open is continued, so a name typed before and the new template go into the
  // same post. A blank name therefore also stops the template from being stored.
  if (!pending(QryGnDrepo)) QryGnDrepo.edit();
  QryGnDrepo.fieldByName(QStringLiteral("REP_PLAN")).setValue(db::Variant(storedTemplate(working)));
  QryGnDrepo.post();
}

void TFrmEditarDRepo::BtnAceptarClick() {
  // The open edit is posted before the count, or a name just typed would be missed and the dialog
  // would close as unchanged.
  if (pending(QryGnDrepo)) QryGnDrepo.post();
  if (QryGnDrepo.changeCount() == 0) {
    reject();
    return;
  }
  if (!ui::dialogs().confirm(QString::fromUtf8(kEditQuestion), title_)) return;
  // The text of an earlier failed attempt must not show up as the reason for this one.
  applyError_.clear();
  try {
    const int failed = QryGnDrepo.applyUpdates(-1);
    // The first server error is preferred to the general text. With 2 failed rows, changes still
    // in the log and a first error "X", the user reads kEditFailed followed by "X". The throw
    // skips accept(), so the dialog stays open with those changes.
    if (failed > 0 && QryGnDrepo.changeCount() > 0)
      throw Exception(applyError_.isEmpty() ? QStringLiteral("el servidor no aceptó los cambios") : applyError_);
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw Exception(QString::fromUtf8(kEditFailed) + ui::exceptionMessage(e));
  }
  accept();
}

void TFrmEditarDRepo::BtnCancelarClick() {
  const bool changes = pending(QryGnDrepo) || QryGnDrepo.changeCount() > 0;
  if (changes && ui::dialogs().confirm(QString::fromUtf8(kCancelQuestion), title_)) {
    // The open edit is given up first, then the posted changes in the log.
    if (pending(QryGnDrepo)) QryGnDrepo.cancel();
    QryGnDrepo.cancelUpdates();
  }
  reject();
}

void TFrmEditarDRepo::closeEvent(QCloseEvent* event) {
  // Closing the window is "&Cancelar".
  event->ignore();
  ui::guarded([this] { BtnCancelarClick(); });
}

void TFrmEditarDRepo::keyPressEvent(QKeyEvent* event) {
  // QDialog would answer Escape with a plain reject(), without the question and without dropping
  // the changes.
  if (event->key() == Qt::Key_Escape) {
    ui::guarded([this] { BtnCancelarClick(); });
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace zentio::dynreport
