// libZQuCorreo.so: the mail of the tools menu. The records of the screen go as a spreadsheet attached to a
// message the user writes; the screen's own records and titles when the call comes from the screen that holds
// the statement, else the statement read again through the server with the caller's session.

#include "addin_call.h"
#include "tfrmcorreo.h"

#include "db/client_dataset.h"
#include "db/field.h"
#include "dialogs/dialogs.h"
#include "framework/addin_entry_points.h"
#include "util/exceptions.h"

#include <memory>

#define ZENTIO_ADDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace zentio;
using namespace zentio::addins;

QStringList exportedFields(const db::DataSet& dataSet) {
  QStringList names;
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    const db::Field& f = dataSet.field(i);
    if (f.visible() && !f.isBlob()) names << f.fieldName();
  }
  return names;
}

}  // namespace

// The session password is not needed: the server knows the session, and the mailbox has its own password.
ZENTIO_ADDIN_EXPORT void FGenerarCorreo(std::uintptr_t window, data::AppServerDispatch* server, const char16_t* program,
                                        int programLength, const char16_t* statement, int statementLength,
                                        const char16_t* /*password*/, int /*passwordLength*/, const char16_t* user,
                                        int userLength) {
  AddinCall call(window);
  db::Provider& provider = providerOf(server);
  const framework::AddinHost& host = call.host();
  MailSelection selection;
  selection.program = textArgument(program, programLength);
  selection.user = textArgument(user, userLength);
  selection.title = host.title;
  selection.company = host.company;
  const QString text = textArgument(statement, statementLength);

  std::unique_ptr<db::ClientDataSet> reread;
  auto* shown = dynamic_cast<db::ClientDataSet*>(host.dataSet);
  if (shown && shown->active() && shown->commandText() == text) {
    selection.records = shown;
  } else {
    if (text.trimmed().isEmpty()) throw Exception(QStringLiteral("No ha seleccionado registros para Exportar."));
    reread = std::make_unique<db::ClientDataSet>(QStringLiteral("CdsCorreo"));
    reread->setProviderName(QStringLiteral("DtsPTemporal"));
    reread->setRemoteServer(&provider);
    reread->setCommandText(text);
    reread->open();
    selection.records = reread.get();
  }
  if (selection.records->isEmpty()) throw Exception(QStringLiteral("No ha seleccionado registros para Exportar."));
  selection.fields = exportedFields(*selection.records);
  TFrmCorreo form(call.parent(), *server, provider, selection);
  ui::dialogs().showModal(form);
}
