// The master form's exports: the spreadsheet and database-file buttons open the field-selection dialog over the
// main dataset; "Texto" and "XML" write the main dataset's records to a chosen file. Every export is recorded on
// the server first, and the server's refusal stops it.

#include "framework/tfrmformamaestro.h"

#include "export/plain_exports.h"
#include "export/ui/export_prompts_ui.h"
#include "framework/master_form_rights.h"
#include "framework/tfrmespera.h"
#include "qbe/tzsdbqbe.h"
#include "ui/services/application.h"
#include "util/exceptions.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

namespace zentio::framework {

namespace {

const QString kNoDataSet = QStringLiteral("Debe establecer un dataset válido para exportar.");
const QString kNoRecords = QStringLiteral("No ha seleccionado registros para Exportar.");

}  // namespace

void TfrmFormaMaestro::wireExports() {
  connect(SpExportaExcel, &QToolButton::clicked, this, [this] { runHandler([this] { SpBExcelClick(); }); });
  connect(spAccessExport, &QToolButton::clicked, this, [this] { runHandler([this] { spAccessExportClick(); }); });
  connect(Texto1, &QAction::triggered, this, [this] { runHandler([this] { Texto1Click(); }); });
  connect(MnuIExportXML, &QAction::triggered, this, [this] { runHandler([this] { MnuIExportXMLClick(); }); });
}

exporting::ExportContext TfrmFormaMaestro::exportContext() {
  exporting::ExportContext context;
  context.userType = session_.userTypeLetter;
  context.company = ui::application().tag();
  context.log = exporting::serverExportLog(DCOMCnction);
  context.parent = this;
  exporting::ExportPrompts waiting;
  // One waiting window at a time, owned by the form while it is shown.
  auto window = std::make_shared<TFrmEspera*>(nullptr);
  waiting.showWaiting = [this, window](const QString& message) {
    if (!*window) *window = new TFrmEspera(this);
    if (auto* label = (*window)->findChild<QLabel*>(QStringLiteral("LblMensaje"))) label->setText(message);
    (*window)->show();
  };
  waiting.closeWaiting = [window] {
    if (!*window) return;
    (*window)->hide();
    (*window)->deleteLater();
    *window = nullptr;
  };
  context.prompts = exporting::dialogPrompts(waiting);
  return context;
}

// The text and XML exports ask with the form's save dialog caption.
exporting::ExportContext TfrmFormaMaestro::plainExportContext() {
  exporting::ExportContext context = exportContext();
  context.prompts.saveFile = [ask = context.prompts.saveFile,
                              caption = Exportar.caption](exporting::SaveFileQuestion question) {
    question.caption = caption;
    return ask(question);
  };
  return context;
}

void TfrmFormaMaestro::spAccessExportClick() {
  checkPendingChanges();
  db::DataSet* exported = mainDataSet();
  if (!exported || !exported->active() || exported->isEmpty()) throw Exception(kNoRecords);
  exporting::AccessExport(*exported, session_.userTypeLetter, exportContext());
}

void TfrmFormaMaestro::Texto1Click() {
  checkPendingChanges();
  db::DataSet* exported = mainDataSet();
  if (!exported) throw Exception(kNoDataSet);
  const exporting::ExportContext context = plainExportContext();
  exporting::exportText(*exported, masterFormRights().auditor, context.prompts, context.log, context.company);
}

void TfrmFormaMaestro::MnuIExportXMLClick() {
  checkPendingChanges();
  data::SClientDataSet* exported = mainDataSet();
  if (!exported) throw Exception(kNoDataSet);
  const exporting::ExportContext context = plainExportContext();
  exporting::exportXml(*exported, context.prompts, context.log, context.company);
}

}  // namespace zentio::framework
