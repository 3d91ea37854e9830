// The master form's session start: its steps filled with the session start and the company selector, each over
// the form's own controls, so that a form given session values connects, logs in, takes the user's rights, fills
// the company selector and runs the initial query when it is shown.

#include "framework/tfrmformamaestro.h"

#include "data/tzdatasetloglist.h"
#include "framework/company_selector.h"
#include "framework/session_start.h"
#include "ui/controls/tzscmbcodigo.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/application.h"

#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QToolButton>

namespace zentio::framework {

namespace {

// Fills the form's SessionSteps with lambdas over a SessionStart and a CompanySelector, which see
// the form only through the two screen structures built here. setSessionValues installs the steps;
// the start-up then calls them as prepare, login, evaluate and apply, and calls companies only if
// apply reports that the user has some. Later choices in the company box come back through
// cmbEmpresaChange. The structures hold pointers to the form's own controls, so they must be built
// after those exist.
SessionScreen sessionScreenOf(TfrmFormaMaestro& form, data::TZDatasetLogList* logList) {
  SessionScreen screen;
  screen.navigator = form.ZNvgdrFrm;
  screen.dataSource = &form.dtsFrm;
  screen.mainDataSet = form.mainDataSet();
  screen.qbe = form.DBQbe1;
  screen.printControls = {form.spbReporte, form.spbPreview,     form.SpdBttnGraph,  form.SpdBttnReportes,
                          form.SpBAyuda,   form.SpExportaExcel, form.spAccessExport};
  screen.printActions = {form.Imprimir3, form.Imprimir1};
  screen.recordView = form.ScBFrm;
  screen.logList = logList;
  screen.groupDeleteMenu = form.BorradoenGrupo1->menuAction();
  screen.groupDeleteRecord = form.LogRegistro1;
  screen.groupDeleteGeneral = form.LogGeneral1;
  screen.groupUpdateMenu = form.ActualizacionenGrupo1->menuAction();
  screen.groupUpdateRecord = form.LogRegistro2;
  screen.groupUpdateGeneral = form.LogGeneral2;
  screen.groupUndo = form.DeshacerGrupo1;
  screen.enginePanel = form.pnlMotor;
  screen.infoBde = form.InfoBde;
  return screen;
}

// The three callbacks keep a reference to the form, so the selector that holds them must not
// outlive it; the form owns that selector through companySelector_.
CompanyScreen companyScreenOf(TfrmFormaMaestro& form) {
  CompanyScreen screen;
  screen.selector = form.cmbEmpresa;
  screen.connection = &form.DCOMCnction;
  screen.qbe = form.DBQbe1;
  screen.companyDataSet = &form.CdsGnEmpre;
  screen.scratchDataSet = &form.CdsTemporal;
  screen.mainDataSet = form.mainDataSet();
  screen.navigator = form.ZNvgdrFrm;
  screen.grid = form.DBGFrm;
  screen.statusBar = form.PnlStatus;
  screen.digiflagsItem = form.MnuIGnDigif;
  screen.statusColors = [&form](bool isDefaultCompany) { form.setDefaultCompanyColors(isDefaultCompany); };
  screen.translate = [&form] { form.translateForCompany(); };
  screen.change = [&form] { form.cmbEmpresaChange(); };
  return screen;
}

}  // namespace

// The values are stored first because the session start is built from them. A second call replaces
// the values but keeps the steps already installed.
void TfrmFormaMaestro::setSessionValues(const SessionValues& values) {
  session_ = values;
  useSessionStart();
}

// Does nothing until the companies step has created the selector. The flags are copied again after
// each change, so the flags dialog shows those of the company now chosen.
void TfrmFormaMaestro::cmbEmpresaChange() {
  if (!companySelector_) return;
  companySelector_->cmbEmpresaChange();
  gLsDigiflags = companySelector_->digiflags();
}

void TfrmFormaMaestro::useSessionStart() {
  // A second pass would also connect the company box again, and each choice would then run the
  // change twice.
  if (sessionStart_) return;
  sessionStart_ = std::make_unique<SessionStart>(session_, DCOMCnction);

  SessionSteps.prepare = [this](TfrmFormaMaestro&) {
    // The derived form names its program before the start; otherwise the session's name is the form's.
    if (programName_.isEmpty()) {
      setProgramName(session_.programName);
    } else {
      session_.programName = programName_;
    }
    sessionStart_->prepare(mainDataSet(), pnlUsuario, NotasZentio);
    // Read only after prepare has run, since the log list and the report dialogs take the user
    // from sessionUser_.
    sessionUser_ = session_.sessionUser;
  };
  SessionSteps.login = [this](TfrmFormaMaestro&) { sessionStart_->login(); };
  // A false answer makes the start-up end the application instead of going on to apply.
  SessionSteps.evaluate = [this](TfrmFormaMaestro&) { return sessionStart_->evaluateAccess(windowTitle()); };
  SessionSteps.apply = [this](TfrmFormaMaestro&) {
    // Must exist before the screen is built, which carries only a plain pointer to it; the form
    // stays the owner.
    logList_ = std::make_unique<data::TZDatasetLogList>(this, sessionUser_);
    SessionScreen screen = sessionScreenOf(*this, logList_.get());
    const bool hasCompanies = sessionStart_->apply(screen, *this);
    gStSvrVersion = sessionStart_->answer().serverVersion;
    gStSvrDate = sessionStart_->answer().serverDate;
    return hasCompanies;
  };
  SessionSteps.companies = [this](TfrmFormaMaestro&) {
    // Assigned before the companies call, so a change callback fired during that call already
    // finds the selector.
    companySelector_ = std::make_unique<CompanySelector>(session_, companyScreenOf(*this));
    sessionStart_->companies(*companySelector_, companyScreenOf(*this));
    gLsDigiflags = companySelector_->digiflags();
    gSmCantHilos = static_cast<std::int16_t>(sessionStart_->threadCount());
  };

  // The user's choice of company; the selector's errors reach the application's handler.
  connect(cmbEmpresa, &QComboBox::activated, this, [this](int) {
    if (!companySelector_) return;
    // An exception must not escape into Qt's event loop, so it is caught here and handed to the
    // application.
    try {
      cmbEmpresaChange();
    } catch (const std::exception& error) {
      ui::application().handleException(error);
    }
  });
}

}  // namespace zentio::framework
