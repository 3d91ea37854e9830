// The master form's start-up, in its fixed order: title and addresses, the decoration of the derived form's
// components, the session start's preparation, the hooks, the login, the rights and, for a user with companies,
// the company, the initial query and the tools the screen offers on its records.

#include "framework/tfrmformamaestro.h"

#include "dialogs/dialogs.h"
#include "framework/master_form_glyphs.h"
#include "framework/tzpfield.h"
#include "notes/notes_glyphs.h"
#include "notes/tznotas.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/tzsfecha.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/application.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

namespace zentio::framework {

namespace {

// The IPv4 addresses the computer's own name resolves to, in the resolver's order.
QStringList hostAddresses() {
  char host[65] = {};
  if (gethostname(host, sizeof host - 1) != 0) return {};
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0) return {};
  QStringList addresses;
  for (addrinfo* a = found; a; a = a->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) {
      const QString address = QString::fromLatin1(text);
      if (!addresses.contains(address)) addresses << address;
    }
  }
  freeaddrinfo(found);
  return addresses;
}

// The menu items that do what a tool button does show that button's image.
void loadMenuImages(TfrmFormaMaestro& form) {
  const std::pair<QAction*, MasterFormGlyph> images[] = {
      {form.Imprimir3, MasterFormGlyph::PresentacionPreliminar},
      {form.PrepararPgina1, MasterFormGlyph::PrepararPagina},
      {form.Imprimir1, MasterFormGlyph::ImprimirReporte},
      {form.Copiar1, MasterFormGlyph::CopiarRegistro},
      {form.Pegar1, MasterFormGlyph::PegarRegistro},
      {form.Tabla1, MasterFormGlyph::FormaTabla},
      {form.Texto1, MasterFormGlyph::ExportarTexto},
      {form.Ayuda1, MasterFormGlyph::Ayuda},
      {form.AcercadeZentiO1, MasterFormGlyph::ZentiO},
  };
  for (const auto& [action, glyph] : images) action->setIcon(masterFormIcon(glyph));
  form.QBE1->setIcon(form.DBQbe1->icon());
}

// The application ends. A host whose event loop has not started yet (a shell showing the screen before it runs its
// loop) would not see an exit asked now, so the exit waits for that loop.
void endApplication() {
  if (QThread::currentThread()->loopLevel() > 0) {
    QCoreApplication::exit(0);
    return;
  }
  QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
}

}  // namespace

void TfrmFormaMaestro::decorateComponents() {
  for (TZPField* lookup : controlsOf<TZPField>(*this)) {
    lookup->setFixedSize(28, 28);
    watchHints(lookup);
  }
  for (ui::TZsFecha* date : controlsOf<ui::TZsFecha>(*this)) date->setFixedSize(28, 28);
  for (qbe::TZSDBQbe* qbe : controlsOf<qbe::TZSDBQbe>(*this)) {
    qbe->setFixedSize(28, 28);
    watchHints(qbe);
  }
  NotasZentio->setGlyphName(notes::kGlyphNotas);
  NotasZentio->setFixedSize(28, 28);
  watchHints(NotasZentio);
  for (QToolButton* button : {SpdBttnCorreo, SpeedButton2, SpeedButton4, spbReporte, spbPreview, SpeedButton1,
                              SpdBttnGraph, SpdBttnReportes, SpBAyuda, SpExportaExcel, spAccessExport}) {
    watchHints(button);
  }
  watchHints(ImgZentiO);
  for (ui::TZNavegador* navigator : controlsOf<ui::TZNavegador>(*this)) {
    navigator->setFixedHeight(28);
    if (navigator->hints().isEmpty()) {
      QStringList hints;
      for (int b = 0; b < ui::TZNavegador::kButtonCount; ++b) {
        hints << ui::TZNavegador::defaultHint(static_cast<ui::NavigateBtn>(b));
      }
      navigator->setHints(hints);
    }
    watchNavigatorHints(*navigator);
  }
}

void TfrmFormaMaestro::FormCreate() {
  if (started_) return;
  started_ = true;
  ui::Application& app = ui::application();
  app.setTitle(NotasZentio->tituloForma());
  app.setMainForm(this);
  gLsDigiflags.clear();
  // The login request names the computer by its first address; a name that resolves to none keeps the one the
  // session already had.
  if (const QStringList addresses = hostAddresses(); !addresses.isEmpty()) session_.clientIpAddress = addresses.first();
  gStSqlExcel.clear();
  decorateComponents();

  if (SessionSteps.prepare) SessionSteps.prepare(*this);
  installHooks();
  if (SessionSteps.login) SessionSteps.login(*this);

  pnlPrograma->setText(programName_);
  Lista.clear();
  ListaBeforePost.clear();
  gVrRegistro = db::Variant::array(0, 1);
  Bandera = true;
  gStMaquina = QSysInfo::machineHostName().left(50);

  if (SessionSteps.evaluate && !SessionSteps.evaluate(*this)) {
    // Access denied: the session start has told the user; the application ends.
    if (OnSessionStarted) OnSessionStarted(session_);
    endApplication();
    return;
  }
  const bool hasCompanies = SessionSteps.apply ? SessionSteps.apply(*this) : true;
  finishStartUp(hasCompanies);
  watchNavigatorHints(*ZNvgdrFrm);
  if (OnSessionStarted) OnSessionStarted(session_);
}

void TfrmFormaMaestro::finishStartUp(bool hasCompanies) {
  if (!hasCompanies) {
    ui::dialogs().error(
        QStringLiteral("El Usuario \"%1\" no tiene permisos para la(s) empresa(s) del sistema.").arg(sessionUser_));
    return;
  }
  if (SessionSteps.companies) SessionSteps.companies(*this);
  DBGFrm->setColorsChanged(false);
  if (data::SClientDataSet* main = mainDataSet()) {
    ZDtstLgFrm->SetDataSet(main);
    ZDtstLgFrm->Enabled = true;
    ZDtstLgFrm->Usuario = sessionUser_;
  }
  // The notes glyph says whether the screen has notes; a server that cannot answer leaves the plain one.
  NotasZentio->setGlyphName(notes::kGlyphNotas);
  if (DCOMCnction.connected()) {
    try {
      if (NotasZentio->ExistenNotas()) NotasZentio->setGlyphName(notes::kGlyphNotasB);
    } catch (const std::exception&) {
    }
  }
  loadMenuImages(*this);
  buildUpdateStructure();
  buildColumnJumpList();
  buildToolsMenu();
}

}  // namespace zentio::framework
