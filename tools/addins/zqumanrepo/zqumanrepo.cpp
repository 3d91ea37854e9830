// libZQuManRepo.so: the report manager of "Generar Reportes". Its export takes no arguments: the connection,
// session and records are those the calling form lends for the call (AddinHost).

#include "addin_call.h"
#include "tfrmmanrepo.h"

#include "dialogs/dialogs.h"
#include "util/exceptions.h"

#define ZENTIO_ADDIN_EXPORT extern "C" __attribute__((visibility("default")))

ZENTIO_ADDIN_EXPORT void MostrarPantalla() {
  zentio::addins::AddinCall call;
  if (!call.hasHost() || !call.host().provider) {
    throw zentio::Exception(QStringLiteral("El administrador de reportes se abre desde una pantalla del sistema."));
  }
  zentio::addins::TFrmManRepo form(call.parent(), call.host());
  zentio::ui::dialogs().showModal(form);
}
