// The dynamic reports of the master form: "Reportes Dinámicos" and the reports submenu of the tools menu open the
// generation, deletion and editing dialogs and run the stored reports over the records the screen holds.

#include "framework/tfrmformamaestro.h"

#include "export/dynreport/ui/tfrmeditardrepo.h"
#include "export/dynreport/ui/tfrmeliminardrepo.h"
#include "export/dynreport/ui/tfrmudrepor.h"
#include "framework/master_form_rights.h"
#include "notes/tznotas.h"
#include "ui/services/application.h"
#include "util/scope_exit.h"

namespace zentio::framework {

// Ties the Reportes submenu to the handlers that create, delete, edit and run dynamic reports.
// Creating and running go through withReportData, which lends out the main dataset and afterwards
// puts its position back; deleting and editing do without it. Handlers that may change the stored
// reports rebuild the submenu when they finish. OnDynamicReportDialog, when set, receives each
// dialog before it is put to work.
void TfrmFormaMaestro::wireDynamicReports() {
  Reportes.OnInsert = [this] { SpdBttnReportesClick(); };
  Reportes.OnDelete = [this] { EliminarReportesDinamicos1Click(); };
  Reportes.OnEdit = [this] { EditarReporteDinamicos1Click(); };
  Reportes.OnItem = [this](int number) { ClickReporteDinamico(number); };
}

// Without a main dataset the callback is never run. A closed dataset is still passed on, but its
// position is neither moved nor remembered.
void TfrmFormaMaestro::withReportData(const std::function<void(db::DataSet& records)>& use) {
  data::SClientDataSet* records = mainDataSet();
  if (!records) return;
  records->disableControls();
  const bool onRecord = records->active() && !records->isEmpty();
  const db::Bookmark remembered = onRecord ? records->bookmark() : db::Bookmark{};
  // Runs on an exception as well, so the controls cannot stay disabled. The position is restored
  // before they are enabled, which spares the screen the report's movements; the validity test
  // covers a record that has gone meanwhile.
  util::ScopeExit back([records, onRecord, remembered] {
    if (onRecord && records->bookmarkValid(remembered)) records->gotoBookmark(remembered);
    records->enableControls();
  });
  if (records->active()) records->first();
  use(*records);
}

void TfrmFormaMaestro::SpdBttnReportesClick() {
  checkPendingChanges();
  // Lives outside the callback because the dialog, which knows the answer, is destroyed when the
  // callback returns.
  bool stored = false;
  withReportData([this, &stored](db::DataSet& records) {
    dynreport::TFrmUDRepor dialog(this);
    dialog.OnPreview = [](QWidget& window) { DwRptPreview(window); };
    dialog.IniciarReporteDinamico(&DCOMCnction, ui::application().tag(), &records, masterFormRights().auditor,
                                  NotasZentio->tituloForma(), NotasZentio->forma(), sessionUser_, programName_);
    dialog.CargarCampos(records);
    if (OnDynamicReportDialog) OnDynamicReportDialog(dialog);
    ui::dialogs().showModal(dialog);
    stored = dialog.CreoReporte();
  });
  // Waits until withReportData has returned, so the screen is back on its record before the
  // submenu is rebuilt.
  if (stored) refreshToolSubmenu(Reportes, true);
}

void TfrmFormaMaestro::ClickReporteDinamico(int number) {
  withReportData([this, number](db::DataSet& records) {
    dynreport::TFrmUDRepor dialog(this);
    dialog.OnPreview = [](QWidget& window) { DwRptPreview(window); };
    dialog.IniciarReporteDinamico(&DCOMCnction, ui::application().tag(), &records, masterFormRights().auditor,
                                  NotasZentio->tituloForma(), NotasZentio->forma(), sessionUser_, programName_);
    if (OnDynamicReportDialog) OnDynamicReportDialog(dialog);
    // Declared after the dialog, so the normal cursor returns before the dialog is destroyed.
    ui::BusyCursor busy;
    dialog.AbrirReporteDinamico(number);
  });
}

void TfrmFormaMaestro::EliminarReportesDinamicos1Click() {
  dynreport::TFrmEliminarDRepo dialog(this);
  if (OnDynamicReportDialog) OnDynamicReportDialog(dialog);
  bool deleted = false;
  dialog.EliminarReporteDinamico(&DCOMCnction, ui::application().tag(), deleted, NotasZentio->tituloForma(),
                                 NotasZentio->forma(), session_.sessionPassword, sessionUser_, programName_);
  if (deleted) refreshToolSubmenu(Reportes, true);
}

void TfrmFormaMaestro::EditarReporteDinamicos1Click() {
  // The edit call reports no result here, so the submenu is rebuilt every time, even after an
  // exception. Being declared first, it runs after the dialog is gone.
  util::ScopeExit rebuild([this] { refreshToolSubmenu(Reportes, true); });
  dynreport::TFrmEditarDRepo dialog(this);
  if (OnDynamicReportDialog) OnDynamicReportDialog(dialog);
  dialog.EditarReporteDinamico(&DCOMCnction, mainDataSet(), NotasZentio->tituloForma(), objectName(), sessionUser_,
                               programName_, ui::application().tag());
}

}  // namespace zentio::framework
