// The master form's record clipboard and group operations: copy, paste and cut of the current record, the
// delete or update of the whole selection, record by record through the dataset or as one statement on the
// server (which writes it to the operations log and keeps its rows as they were), and the undo of the user's
// last general group change.

#include "framework/tfrmformamaestro.h"

#include "data/tzparams.h"
#include "data/zentioexception.h"
#include "framework/group_statements.h"
#include "framework/master_form_rights.h"
#include "framework/tfrmgnupdate.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/tdbimage.h"
#include "ui/services/application.h"
#include "util/exceptions.h"
#include "util/scope_exit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace zentio::framework {

namespace {

bool sameName(const QString& name, const char* other) {
  return name.compare(QLatin1String(other), Qt::CaseInsensitive) == 0;
}

// A parameter's value as the type the dictionary recorded for it.
db::Variant asRecordedType(const db::Variant& value, std::int16_t type) {
  if (value.isEmptyOrNull()) return value;
  switch (type) {
    case db::varString: return db::Variant(value.toString());
    case db::varSmallint: return db::Variant(value.toInt16());
    case db::varInteger: return db::Variant(value.toInt());
    case db::varBoolean: return db::Variant(value.toBool());
    case db::varDouble: return db::Variant(value.toDouble());
    case db::varDate: return db::Variant(value.toDateTime());
    default: return value;
  }
}

// "1.234": the suite's thousands separator.
QString groupedNumber(std::int64_t value) {
  QString digits = QString::number(value < 0 ? -value : value);
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char('.'));
  return value < 0 ? QLatin1Char('-') + digits : digits;
}

void warnNoRight(const char* text) {
  ui::dialogs().message(
      {QString::fromUtf8(text), ui::application().title(), ui::MessageIcon::Warning, {ui::Button::Ok}});
}

}  // namespace

QString TfrmFormaMaestro::groupRowsText(std::int64_t rows, bool deleting) {
  if (rows == 1)
    return deleting ? QStringLiteral("Se borrará 1 registro.") : QStringLiteral("Se actualizará 1 registro.");
  return (deleting ? QStringLiteral("Se borrarán ") : QStringLiteral("Se actualizarán ")) + groupedNumber(rows) +
         QStringLiteral(" registros.");
}

// ---- record clipboard ----

void TfrmFormaMaestro::spCopiarClick() {
  checkPendingChanges();
  data::SClientDataSet* main = mainDataSet();
  if (!main) return;
  gBoCopyPaste = true;
  const int count = main->fieldCount();
  gVrRegistro = db::Variant::array(0, std::max(count - 1, 0));
  for (int i = 0; i < count; ++i) gVrRegistro.setAt(i, main->field(i).value());
}

void TfrmFormaMaestro::SpbPegarClick() {
  data::SClientDataSet* main = mainDataSet();
  if (!main) return;
  if (main->state() == db::DataSetState::Insert || main->state() == db::DataSetState::Edit) {
    // A record the user has typed into is not dropped for a paste: it must be saved or cancelled first.
    if (main->modified()) checkPendingChanges();
    main->cancel();
  }
  main->insert();
  std::optional<db::Variant> serverTime;
  for (int i = 0; i < main->fieldCount(); ++i) {
    db::Field& field = main->field(i);
    try {
      if (sameName(field.fieldName(), "ACT_USUA")) {
        field.setValue(db::Variant(sessionUser_));
      } else if (sameName(field.fieldName(), "ACT_HORA")) {
        if (!serverTime) {
          std::vector<db::Variant> args;
          serverTime = DCOMCnction.call(QStringLiteral("BuscarFechaServidor"), args);
        }
        field.setValue(*serverTime);
      } else if (sameName(field.fieldName(), "ACT_ESTA")) {
        field.setValue(db::Variant(QStringLiteral("A")));
      } else {
        field.setValue(gVrRegistro.at(i));
      }
    } catch (const std::exception&) {
      // A field that takes no value (read-only, calculated, beyond the copied record) is left as it is.
    }
  }
}

void TfrmFormaMaestro::SpbCortarClick() {
  checkPendingChanges();
  data::SClientDataSet* main = mainDataSet();
  if (!main) return;
  QWidget* focus = QApplication::focusWidget();
  QString selectedText;
  QImage picture;
  if (auto* edit = qobject_cast<QLineEdit*>(focus)) selectedText = edit->selectedText();
  if (auto* image = dynamic_cast<ui::TDBImage*>(focus)) picture = image->picture();
  main->edit();
  const int count = main->fieldCount();
  gVrRegistro = db::Variant::array(0, std::max(count - 1, 0));
  for (int i = 0; i < count; ++i) gVrRegistro.setAt(i, main->field(i).value());
  gBoCopyPaste = true;
  for (int i = 0; i < count; ++i) {
    try {
      main->field(i).setValue(db::Variant::null());
    } catch (const std::exception&) {
    }
  }
  if (!selectedText.isEmpty()) QGuiApplication::clipboard()->setText(selectedText);
  if (!picture.isNull()) QGuiApplication::clipboard()->setImage(picture);
}

// ---- group delete ----

void TfrmFormaMaestro::GenerarSqlBorrado(data::StringList& lines) const {
  const data::SClientDataSet* main = mainDataSet();
  if (!main) return;
  QStringList keys;
  for (int i = 0; i < main->fieldCount(); ++i) {
    if (main->field(i).providerFlags().inKey) keys << main->field(i).fieldName();
  }
  const QStringList built = groupDeleteLines(main->sql().text(), main->sMainTable(), keys, session_.databaseEngine);
  lines.beginUpdate();
  for (const QString& line : built) lines.add(line);
  lines.endUpdate();
}

data::AppServerDispatch& TfrmFormaMaestro::mainConnection() {
  if (data::SClientDataSet* main = mainDataSet()) {
    if (auto* own = dynamic_cast<data::AppServerDispatch*>(main->remoteServer())) return *own;
  }
  return DCOMCnction;
}

db::Variant TfrmFormaMaestro::groupRequest(const QString& statement, std::vector<db::Variant> leading) const {
  data::SClientDataSet* main = mainDataSet();
  std::vector<db::Variant> values{db::Variant(statement)};
  for (db::Variant& value : leading) values.push_back(std::move(value));
  std::unique_ptr<data::TZDiccParams> dictionary;
  if (main) ObtenerDiccParams(*main, dictionary);
  if (dictionary) {
    const std::size_t first = values.size();
    const db::Params& params = main->params();
    values.resize(first + static_cast<std::size_t>(params.count()));
    for (int i = 0; i < params.count(); ++i) {
      const auto entry = dictionary->find(params[i].name());
      if (entry == dictionary->end()) continue;
      values[first + static_cast<std::size_t>(i)] = asRecordedType(entry->second.VAL_PARA, entry->second.TIP_DATO);
    }
  }
  return db::Variant::arrayOf(std::move(values));
}

std::int64_t TfrmFormaMaestro::callGroupMethod(const char* method, const db::Variant& request, const QString& failure,
                                               QString* serverError) {
  std::vector<db::Variant> args{request, db::Variant(), db::Variant(QString())};
  const db::Variant status = mainConnection().call(QString::fromLatin1(method), args);
  if (serverError) *serverError = args[2].toDisplayString();
  if (status.isEmptyOrNull() || status.toInt() != 1) throw zentio::Exception(failure + args[2].toDisplayString());
  return args[1].isEmptyOrNull() ? 0 : args[1].toInt64();
}

bool TfrmFormaMaestro::confirmGroupChange(const QString& question, bool deleting, const db::Variant& request,
                                          const QString& failure, QString* serverError) {
  const std::int64_t rows = callGroupMethod("ContarSQL", request, failure, serverError);
  return ui::dialogs().confirm(groupRowsText(rows, deleting) + QLatin1Char('\n') + question, ui::application().title());
}

void TfrmFormaMaestro::LogGeneral1Click() {
  if (!MasterFormRights::allows(masterFormRights().deleteRecords)) {
    warnNoRight("Usuario No Tiene Permiso De Borrado");
    return;
  }
  checkPendingChanges();
  // The statement is built before the question, so that the question can say how many records it deletes.
  data::StringList lines;
  GenerarSqlBorrado(lines);
  const QString statement = lines.text().trimmed();
  if (statement.isEmpty()) return;
  const QString failure = QStringLiteral("Error al borrar los Registros seleccionados: \r");
  const db::Variant request = groupRequest(statement, {});
  if (!confirmGroupChange(QStringLiteral("Realmente Desea Borrar Toda La Selección?"), true, request, failure)) return;
  // The server writes the operations-log row with the change itself.
  callGroupMethod("EjecutarSQL", request, failure);
  if (data::SClientDataSet* main = mainDataSet()) main->close();
}

void TfrmFormaMaestro::LogRegistro1Click() {
  if (!MasterFormRights::allows(masterFormRights().deleteRecords)) {
    warnNoRight("Usuario No Tiene Permiso De Borrado");
    return;
  }
  checkPendingChanges();
  if (!ui::dialogs().confirm(QStringLiteral("Realmente Desea Borrar Toda La Selección ?"), ui::application().title()))
    return;
  data::SClientDataSet* main = mainDataSet();
  if (!main) return;
  main->disableControls();
  groupDeleting_ = true;
  const util::ScopeExit restore([this, main] {
    groupDeleting_ = false;
    main->close();
    main->enableControls();
  });
  while (main->active() && !main->isEmpty()) {
    const int before = main->recordCount();
    main->deleteRecord();
    // A record the server refused and the reconcile kept would be deleted again forever.
    if (main->recordCount() >= before) break;
  }
}

// ---- group update ----

void TfrmFormaMaestro::buildUpdateStructure() {
  data::SClientDataSet* main = mainDataSet();
  if (!main || !main->active()) return;
  try {
    PLsGn_GenerarEstructura(*main, Lista, DBQbe1->sqlUpperCase());
  } catch (const std::exception&) {
    // A table the server cannot describe offers no fields to update; the screen itself works on.
    PLsGn_LiberarEstructura(Lista);
  }
}

// What both group updates do first: the edit right, the pending changes, the field structure. Null when the
// update does not go on.
data::SClientDataSet* TfrmFormaMaestro::startGroupUpdate() {
  if (!MasterFormRights::allows(masterFormRights().edit)) {
    warnNoRight("Usuario No Tiene Permiso De Actualización en Grupo");
    return nullptr;
  }
  checkPendingChanges();
  data::SClientDataSet* main = mainDataSet();
  if (main && Lista.empty()) buildUpdateStructure();
  return main;
}

void TfrmFormaMaestro::LogRegistro2Click() {
  data::SClientDataSet* main = startGroupUpdate();
  if (!main) return;
  TFrmGnUpdate dialog(this);
  dialog.FStDriverDB = session_.databaseEngine;
  QString cambios;
  if (!FboGn_EstructurarCambios(dialog, Lista, cambios, DBQbe1->sqlUpperCase())) return;
  if (!ui::dialogs().confirm(QStringLiteral("Realmente Desea Actualizar Toda La Selección?"),
                             ui::application().title()))
    return;
  // The pairs as the dialog took them: a value that holds a comma is one value.
  const std::vector<std::pair<QString, QString>> items = dialog.FPares;
  main->disableControls();
  const util::ScopeExit resume([main] { main->enableControls(); });
  main->first();
  while (!main->eof()) {
    main->edit();
    for (const auto& [name, value] : items) main->fieldByName(name).setAsString(value);
    main->post();
    main->next();
  }
  main->close();
}

void TfrmFormaMaestro::LogGeneral2Click() {
  data::SClientDataSet* main = startGroupUpdate();
  if (!main) return;
  TFrmGnUpdate dialog(this);
  dialog.FStDriverDB = session_.databaseEngine;
  QStringList bloqueo;
  QString statement;
  if (!FboGn_EstructurarUpdate(dialog, Lista, bloqueo, DBQbe1->sqlUpperCase(), sessionUser_, statement, *main)) return;
  statement = statement.trimmed();
  const QString failure = QStringLiteral("Error al actualizar los Registros seleccionados: \r");
  QString serverError;
  try {
    std::vector<db::Variant> noArgs;
    const db::Variant now = DCOMCnction.call(QStringLiteral("BuscarFechaServidor"), noArgs);
    const db::Variant request =
        groupRequest(statement, {db::Variant(sessionUser_.trimmed()), now, db::Variant(QStringLiteral("M"))});
    if (!confirmGroupChange(QStringLiteral("Realmente Desea Actualizar Toda La Selección?"), false, request, failure,
                            &serverError)) {
      return;
    }
    callGroupMethod("EjecutarSQL", request, failure, &serverError);
    main->close();
  } catch (const std::exception& error) {
    throw data::ZentioException(QStringLiteral("No fue posible actualizar la selección: \r") + serverError +
                                QStringLiteral("\r") + ui::exceptionMessage(error));
  }
}

// ---- undo of the last general group change ----

void TfrmFormaMaestro::DeshacerCambioGrupoClick() {
  checkPendingChanges();
  data::AppServerDispatch& server = mainConnection();
  std::vector<db::Variant> last{db::Variant(), db::Variant(QString())};
  const db::Variant found = server.call(QStringLiteral("UltimoCambioGrupo"), last);
  if (found.isEmptyOrNull() || found.toInt() != 1 || !last[0].isArray()) {
    ui::dialogs().message(
        {last[1].toDisplayString(), ui::application().title(), ui::MessageIcon::Information, {ui::Button::Ok}});
    return;
  }
  const db::Variant& change = last[0];
  const bool deleting = change.at(1).toString() == QLatin1String("D");
  const MasterFormRights& rights = masterFormRights();
  if (!MasterFormRights::allows(deleting ? rights.deleteRecords : rights.edit)) {
    warnNoRight(deleting ? "Usuario No Tiene Permiso De Borrado"
                         : "Usuario No Tiene Permiso De Actualización en Grupo");
    return;
  }
  if (!ui::dialogs().confirm(undoQuestion(deleting, change.at(3).toInt64(), change.at(2).toDisplayString(),
                                          change.at(4).isEmptyOrNull() ? QDateTime() : change.at(4).toDateTime()),
                             ui::application().title())) {
    return;
  }
  std::vector<db::Variant> args{change.at(0), db::Variant(), db::Variant(QString())};
  const db::Variant status = server.call(QStringLiteral("DeshacerCambioGrupo"), args);
  if (status.isEmptyOrNull() || status.toInt() != 1) {
    ui::dialogs().message(
        {args[2].toDisplayString(), ui::application().title(), ui::MessageIcon::Warning, {ui::Button::Ok}});
    return;
  }
  // The rows on screen are those of before the undo.
  if (data::SClientDataSet* main = mainDataSet()) main->close();
  const std::int64_t rows = args[1].isEmptyOrNull() ? 0 : args[1].toInt64();
  ui::dialogs().message({rows == 1
                             ? QStringLiteral("Se restauró 1 registro.")
                             : QStringLiteral("Se restauraron ") + groupedNumber(rows) + QStringLiteral(" registros."),
                         ui::application().title(),
                         ui::MessageIcon::Information,
                         {ui::Button::Ok}});
}

QString TfrmFormaMaestro::undoQuestion(bool deleting, std::int64_t rows, const QString& table, const QDateTime& time) {
  QString what = deleting ? QStringLiteral("el borrado en grupo") : QStringLiteral("la actualización en grupo");
  what += rows == 1 ? QStringLiteral(" de 1 registro")
                    : QStringLiteral(" de ") + groupedNumber(rows) + QStringLiteral(" registros");
  if (!table.isEmpty()) what += QStringLiteral(" de ") + table;
  if (time.isValid())
    what += (deleting ? QStringLiteral(" hecho el ") : QStringLiteral(" hecha el ")) +
            time.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
  return QStringLiteral("Se deshará ") + what +
         QStringLiteral(".\nRealmente Desea Deshacer El Último Cambio en Grupo?");
}

}  // namespace zentio::framework
