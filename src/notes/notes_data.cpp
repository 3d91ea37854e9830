/*
 * Keeps the rules for a user's notes in event handlers on client datasets, so opening, editing,
 * posting or deleting a note sets off its follow-up work. The constructor wires the handlers;
 * setConnection must run before anything is opened, and an opener then fills QryGnNotas. Opening
 * or moving in that dataset reaches reloadDetails, which reopens the mail details and attached
 * files for the current note. Posting checks and numbers the note, then mails it if asked. The
 * caller sets the user, form and field context before a note is inserted, because newNote copies
 * it into the record.
 */
#include "notes/notes_data.h"

#include "data/sdcomconnection.h"
#include "data/zentioexception.h"
#include "dialogs/dialogs.h"
#include "notes/core/note_statements.h"
#include "notes/note_mailer.h"
#include "ui/services/application.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QUrl>

namespace zentio::notes {

namespace {

const QString kS = QStringLiteral("S");
const QString kN = QStringLiteral("N");

void set(db::DataSet& d, const char* field, const db::Variant& value) {
  d.fieldByName(QString::fromLatin1(field)).setValue(value);
}

bool isNullOrEmpty(const db::Field& field) {
  return field.isNull() || field.asString().isEmpty();
}

// Opens with the statement, setting it only when it differs so an open list is not closed for nothing.
void useStatement(data::SClientDataSet& dataSet, const QString& statement) {
  // Case and outer blanks are ignored, so "select 1" and "SELECT 1 " count as the same statement
  // and the dataset keeps the one it has.
  if (dataSet.commandText().trimmed().toUpper() != statement.trimmed().toUpper()) dataSet.setCommandText(statement);
}

}  // namespace

QString priorityLabel(const QString& code) {
  if (code == u"0") return QStringLiteral("Alta");
  if (code == u"1") return QStringLiteral("Media");
  if (code == u"2") return QStringLiteral("Baja");
  return {};
}

NotesData::NotesData() {
  prepare(QryGnNotas, QStringLiteral("DtsPGnNotas"));
  prepare(QryGnNfile, QStringLiteral("DtsPGnNfile"));
  prepare(QryGnConot, QStringLiteral("DtsPGnConot"));
  prepare(QryGnUsuar, QStringLiteral("DtsPGnUsuar"));
  prepare(QryTemporal, QStringLiteral("DtsPTemporal"));
  prepare(QryExiste, QStringLiteral("DtsPExiste"));
  QryGnNotas.setSMainTable(QStringLiteral("GN_NOTAS"));
  QryGnNotas.setSAuditFields(false);  // the note is stamped here, with the rules below
  QryGnNfile.setSMainTable(QStringLiteral("GN_NFILE"));
  QryGnNfile.setAutoApply(false);  // the file list is sent when the form says so
  QryGnNfile.setCommandText(statements::attachedFiles());
  QryGnConot.setCommandText(statements::mailDetails());
  QryGnUsuar.setCommandText(statements::users());

  db::Field& name =
      QryGnConot.addField(QStringLiteral("DtfNmbEmpleado"), db::FieldType::String, 50, db::FieldKind::Calculated);
  name.setDisplayLabel(QStringLiteral("Nombre Empleado"));
  QryGnConot.OnCalcFields = [this](db::DataSet&) { calcMailDetails(); };

  QryGnNotas.AfterOpen = [this](db::DataSet&) {
    bindNoteFields();
    reloadDetails();
  };
  QryGnNotas.OnNewRecord = [this](db::DataSet&) { newNote(); };
  QryGnNotas.BeforeEdit = [this](db::DataSet&) { beforeEdit(); };
  QryGnNotas.BeforePost = [this](db::DataSet&) { beforePost(); };
  QryGnNotas.AfterPost = [this](db::DataSet&) { afterPost(); };
  QryGnNotas.BeforeDelete = [this](db::DataSet&) { beforeDelete(); };
  QryGnNotas.AfterDelete = [this](db::DataSet&) { afterDelete(); };
  QryGnNotas.AfterScroll = [this](db::DataSet&) { afterScroll(); };
  QryGnNotas.AfterCancel = [this](db::DataSet&) { reloadDetails(); };
  QryGnNfile.OnNewRecord = [this](db::DataSet&) { newFile(); };
  QryGnNfile.AfterEdit = [this](db::DataSet&) {
    set(QryGnNfile, "ACT_USUA", FUsuario);
    set(QryGnNfile, "ACT_HORA", serverTime());
    set(QryGnNfile, "ACT_ESTA", QStringLiteral("A"));
  };
  QryGnNfile.AfterOpen = [](db::DataSet& d) {
    if (db::Field* f = d.findField(QStringLiteral("RUT_FILE"))) f->setDisplayLabel(QStringLiteral("Archivos"));
    if (db::Field* f = d.findField(QStringLiteral("DES_FILE"))) f->setDisplayLabel(QStringLiteral("Descripción"));
  };
  QryGnConot.AfterOpen = [](db::DataSet& d) {
    if (db::Field* f = d.findField(QStringLiteral("COD_EMPL"))) f->setDisplayLabel(QStringLiteral("Identificación"));
  };
}

void NotesData::prepare(data::SClientDataSet& dataSet, const QString& provider) {
  dataSet.setProviderName(provider);
}

// The pointer is borrowed: nothing here deletes it, so it must outlive its use by the datasets. It
// is also kept for serverTime and calcMailDetails, which use it directly.
void NotesData::setConnection(data::SDCOMConnection* connection) {
  connection_ = connection;
  for (data::SClientDataSet* d : {&QryGnNotas, &QryGnNfile, &QryGnConot, &QryGnUsuar, &QryTemporal, &QryExiste}) {
    d->setRemoteServer(connection);
  }
}

// A connection must be set before this is called, and so before a note is edited or a file row is
// added, because both are stamped with this time.
QDateTime NotesData::serverTime() {
  std::vector<db::Variant> args;
  return connection_->call(QStringLiteral("BuscarFechaServidor"), args).toDateTime();
}

void NotesData::bindNoteFields() {
  static const std::pair<const char*, const char*> labels[] = {
      {"ALE_NOTA", "Alerta"},     {"FEC_ALER", "Fecha Alerta"},     {"CUM_ALER", "Cumplio Alerta"},
      {"TEM_NOTA", "Tema Nota"},  {"PRI_ALER", "Prioridad Alerta"}, {"COR_ALER", "Correo Alerta"},
      {"FEC_NOTA", "Fecha Nota"}, {"DES_NOT1", "Nota Uno"},         {"DES_NOT2", "Nota Dos"},
      {"DES_NOT3", "Nota Tres"},  {"DES_NOT4", "Nota Cuatro"},      {"DES_NOT5", "Nota Cinco"}};
  for (const auto& [field, label] : labels) {
    if (db::Field* f = QryGnNotas.findField(QString::fromLatin1(field))) f->setDisplayLabel(QString::fromUtf8(label));
  }
  // The subject is checked by the save rule with its own message.
  if (db::Field* f = QryGnNotas.findField(QStringLiteral("TEM_NOTA"))) f->setRequired(false);
  // The number stays null until beforePost assigns it, so a required-field check must not refuse a
  // new note before then.
  if (db::Field* f = QryGnNotas.findField(QStringLiteral("RMT_NOTA"))) f->setRequired(false);
  QryGnNotas.fieldByName(QStringLiteral("ALE_NOTA")).OnChange = [this](db::Field&) { alertChanged(); };
}

void NotesData::openNotes(const QString& user, const QString& form, const QString& field, const QString& value) {
  // One flag picks the statement and decides whether the two field parameters are set, so both
  // must follow the same test. The form, user, field and value are upper-cased on the way in:
  // "cod_empl" is sent as "COD_EMPL".
  const bool withField = !field.isEmpty();
  QryGnNotas.close();
  QryGnNotas.setCommandText(statements::notesOfForm(withField));
  QryGnNotas.paramByName(QStringLiteral("PST_TIP_ALER")).setAsString(QStringLiteral("G"));
  QryGnNotas.paramByName(QStringLiteral("PST_FOR_NOTA")).setAsString(form.toUpper());
  QryGnNotas.paramByName(QStringLiteral("PST_USU_NOTA")).setAsString(user.toUpper());
  if (withField) {
    QryGnNotas.paramByName(QStringLiteral("PST_CAM_NOTA")).setAsString(field.toUpper());
    QryGnNotas.paramByName(QStringLiteral("PST_CON_CAMP")).setAsString(value.toUpper());
  }
  QryGnNotas.open();
}

void NotesData::openOneNote(const QString& user, const QString& form, int number) {
  QryGnNotas.close();
  QryGnNotas.setCommandText(statements::oneNoteOfUser());
  QryGnNotas.paramByName(QStringLiteral("P_FOR_NOTA")).setAsString(form.toUpper());
  QryGnNotas.paramByName(QStringLiteral("P_USU_NOTA")).setAsString(user.toUpper());
  QryGnNotas.paramByName(QStringLiteral("P_RMT_NOTA")).setAsInteger(number);
  QryGnNotas.open();
}

void NotesData::openNoteByNumber(const QString& form, int number) {
  QryGnNotas.close();
  QryGnNotas.setCommandText(statements::noteByNumber());
  QryGnNotas.paramByName(QStringLiteral("FOR_NOTA")).setAsString(form);
  QryGnNotas.paramByName(QStringLiteral("RMT_NOTA")).setAsInteger(number);
  QryGnNotas.open();
}

// Reads a number from EXISTE through a dataset of its own, so an open note list is left
// undisturbed. A field name made up of blanks counts as no field.
bool NotesData::existenNotas(const QString& user, const QString& form, const QString& field, const QString& value) {
  const bool withField = !field.trimmed().isEmpty();
  QryExiste.close();
  QryExiste.setCommandText(statements::notesExist(withField));
  QryExiste.paramByName(QStringLiteral("P_FOR_NOTA")).setAsString(form.toUpper());
  QryExiste.paramByName(QStringLiteral("P_USU_NOTA")).setAsString(user.toUpper());
  if (withField) {
    QryExiste.paramByName(QStringLiteral("P_CAM_NOTA")).setAsString(field.toUpper());
    QryExiste.paramByName(QStringLiteral("P_CON_CAMP")).setAsString(value.toUpper());
  }
  QryExiste.open();
  const bool exist = QryExiste.fieldByName(QStringLiteral("EXISTE")).asInteger() > 0;
  QryExiste.close();
  return exist;
}

void NotesData::reloadUsers() {
  QryGnUsuar.close();
  QryGnUsuar.open();
}

// The details close before the notes they belong to. This runs after the form was shown and again
// when it is destroyed, so closing a closed dataset has to be harmless.
void NotesData::closeAll() {
  for (data::SClientDataSet* d : {&QryGnNfile, &QryGnConot, &QryGnNotas, &QryGnUsuar, &QryTemporal, &QryExiste}) {
    d->close();
  }
}

void NotesData::reloadDetails() {
  // A note being inserted has no number yet, so there is nothing to look up; cancelling it brings
  // back the details of the current note.
  if (!QryGnNotas.active() || QryGnNotas.state() == db::DataSetState::Insert) return;
  const db::Field& number = QryGnNotas.fieldByName(QStringLiteral("RMT_NOTA"));
  const QString form = QryGnNotas.fieldByName(QStringLiteral("FOR_NOTA")).asString();
  const std::int32_t rmt = number.isNull() ? 0 : number.asInteger();

  QryGnConot.close();
  QryGnConot.paramByName(QStringLiteral("FOR_NOTA")).setAsString(form);
  QryGnConot.paramByName(QStringLiteral("RMT_NOTA")).setAsInteger(rmt);
  QryGnConot.open();

  QryGnNfile.close();
  useStatement(QryGnNfile, statements::attachedFiles());
  QryGnNfile.paramByName(QStringLiteral("PST_FOR_NOTA")).setAsString(form.trimmed().toUpper());
  QryGnNfile.paramByName(QStringLiteral("PIN_RMT_NOTA")).setAsInteger(rmt);
  QryGnNfile.open();
}

// Uses a local dataset, so the lookup does not disturb QryTemporal although both share a provider.
// The name is not set when the employee is null, no connection is set or no row is found. Parts "A
// " and " B" give "A B".
void NotesData::calcMailDetails() {
  db::Field& name = QryGnConot.fieldByName(QStringLiteral("DtfNmbEmpleado"));
  const db::Field* employee = QryGnConot.findField(QStringLiteral("COD_EMPL"));
  if (!employee || employee->isNull() || !connection_) return;
  data::SClientDataSet lookup(QStringLiteral("QryEmpleado"));
  lookup.setProviderName(QStringLiteral("DtsPTemporal"));
  lookup.setRemoteServer(connection_);
  lookup.setCommandText(statements::employeeNames());
  lookup.paramByName(QStringLiteral("P_COD_EMPL")).setValue(employee->value());
  lookup.open();
  if (!lookup.isEmpty()) {
    name.setValue(lookup.fieldByName(QStringLiteral("APE_EMPL")).asString().trimmed() + QLatin1Char(' ') +
                  lookup.fieldByName(QStringLiteral("NOM_EMPL")).asString().trimmed());
  }
}

// ALE_NOTA comes first because its change handler, alertChanged, writes N into MOS_NOTA when the
// alert is off; in the other order the S given here would be lost. RMT_NOTA is left null for
// beforePost to fill.
void NotesData::newNote() {
  const QDateTime now = QDateTime::currentDateTime();
  set(QryGnNotas, "ALE_NOTA", kN);
  set(QryGnNotas, "MOS_NOTA", kS);
  set(QryGnNotas, "USU_NOTA", FUsuario);
  set(QryGnNotas, "USU_ALTE", FUsuario);
  set(QryGnNotas, "FOR_NOTA", FNombreForma);
  set(QryGnNotas, "FEC_NOTA", now);
  set(QryGnNotas, "TIP_ALER", QStringLiteral("U"));
  set(QryGnNotas, "ACT_USUA", FUsuario);
  set(QryGnNotas, "ACT_ESTA", QStringLiteral("A"));
  set(QryGnNotas, "ACT_HORA", now);
  if (!FNombreCampo.isEmpty()) set(QryGnNotas, "CAM_NOTA", FNombreCampo);
  if (!FTemaCampo.isEmpty()) {
    set(QryGnNotas, "TEM_NOTA", FTemaCampo);
    set(QryGnNotas, "CON_CAMP", FTemaCampo);
  }
}

void NotesData::beforeEdit() {
  // The dataset is not editing yet: the stamps go in once the edit has started.
  QryGnNotas.AfterEdit = [this](db::DataSet&) {
    set(QryGnNotas, "ACT_ESTA", QStringLiteral("M"));
    set(QryGnNotas, "ACT_HORA", serverTime());
  };
}

// Both directions reset CUM_ALER and COR_ALER to N. Switching on proposes priority 1, Media, and
// leaves the due date to the user, without which beforePost refuses the note. Switching off clears
// date and priority, so switching back on does not restore the old ones. A null flag changes
// nothing.
void NotesData::alertChanged() {
  const db::Field& alert = QryGnNotas.fieldByName(QStringLiteral("ALE_NOTA"));
  if (alert.isNull()) return;
  const bool on = alert.asString() == kS;
  set(QryGnNotas, "CUM_ALER", kN);
  set(QryGnNotas, "COR_ALER", kN);
  if (on) {
    set(QryGnNotas, "MOS_NOTA", kS);
    set(QryGnNotas, "PRI_ALER", QStringLiteral("1"));
  } else {
    set(QryGnNotas, "FEC_ALER", db::Variant::null());
    set(QryGnNotas, "PRI_ALER", db::Variant::null());
    set(QryGnNotas, "MOS_NOTA", kN);
  }
  if (OnAlertSwitched) OnAlertSwitched(on);
}

int NotesData::nextNumber(const QString& form) {
  QryTemporal.close();
  QryTemporal.setCommandText(statements::highestNumber());
  QryTemporal.paramByName(QStringLiteral("P_FOR_NOTA")).setAsString(form);
  QryTemporal.open();
  const db::Field& highest = QryTemporal.fieldByName(QStringLiteral("RMT_NOTA"));
  // A null highest number means the form has none yet and gives 1; with 7 as the highest, the next
  // is 8.
  const int next = highest.isNull() ? 1 : highest.asInteger() + 1;
  QryTemporal.close();
  return next;
}

// An exception here keeps the record from being posted. The checks come before the numbering, so a
// refused note has not been given a number. A note that already has one keeps it, as only a null
// number is filled.
void NotesData::beforePost() {
  if (QryGnNotas.fieldByName(QStringLiteral("ALE_NOTA")).asString() == kS) {
    if (QryGnNotas.fieldByName(QStringLiteral("FEC_ALER")).isNull()) {
      throw data::ZentioException(QStringLiteral("No Existe Fecha de Control Para Cumplimiento de Alerta!!"));
    }
    if (isNullOrEmpty(QryGnNotas.fieldByName(QStringLiteral("PRI_ALER")))) {
      throw data::ZentioException(QStringLiteral("No Existe Prioridad de Alerta!!"));
    }
  }
  if (isNullOrEmpty(QryGnNotas.fieldByName(QStringLiteral("TEM_NOTA")))) {
    throw data::ZentioException(QStringLiteral("No Existe Tema/Objeto de NOTA/ALERTA!!!"));
  }
  db::Field& number = QryGnNotas.fieldByName(QStringLiteral("RMT_NOTA"));
  if (number.isNull()) number.setAsInteger(nextNumber(QryGnNotas.fieldByName(QStringLiteral("FOR_NOTA")).asString()));
  FRMT_NOTA = number.asInteger();
}

// The details are reopened before mailing because reloadDetails skips them while a note is being
// inserted, and only now does the note have its number. gBoModificado is what PVerNota reports to
// its caller.
void NotesData::afterPost() {
  QryGnNotas.AfterEdit = nullptr;
  if (QryGnNotas.fieldByName(QStringLiteral("COR_ALER")).asString() == kS) {
    reloadDetails();
    NoteMailer(*this).mail();
  }
  gBoModificado = true;
}

void NotesData::beforeDelete() {
  // Abort raises a silent exception, which stops the delete before anything has been removed.
  if (!ui::dialogs().confirm(QStringLiteral("Desea Eliminar el Registro?"), FTituloForma)) Abort();
  reloadDetails();
  if (!QryGnNfile.isEmpty()) {
    if (!ui::dialogs().confirm(
            QStringLiteral(
                "La nota seleccionada contiene archivos asociados que serán eliminados.\r\nDesea continuar?"),
            FTituloForma)) {
      Abort();
    }
    QryGnNfile.last();
    // Each pass deletes the last row and sends that delete at once, so the list shrinks until it
    // is empty: three files take three passes.
    while (!QryGnNfile.isEmpty()) {
      QryGnNfile.last();
      deleteFile();
    }
  }
}

void NotesData::afterDelete() {
  gBoModificado = true;
  reloadDetails();
}

void NotesData::afterScroll() {
  reloadDetails();
}

// The note's key is copied into the row, so the note must have been posted before: RMT_NOTA is
// null until then.
void NotesData::newFile() {
  set(QryGnNfile, "ACT_USUA", FUsuario);
  set(QryGnNfile, "ACT_HORA", serverTime());
  set(QryGnNfile, "ACT_ESTA", QStringLiteral("A"));
  set(QryGnNfile, "FOR_NOTA", QryGnNotas.fieldByName(QStringLiteral("FOR_NOTA")).value());
  set(QryGnNfile, "RMT_NOTA", QryGnNotas.fieldByName(QStringLiteral("RMT_NOTA")).value());
}

void NotesData::saveFile() {
  // checkBrowseMode posts a row still being edited, so that the change count includes it. The 0
  // given to applyUpdates means that no failed row is tolerated.
  QryGnNfile.checkBrowseMode();
  if (QryGnNfile.changeCount() > 0) QryGnNfile.applyUpdates(0);
  reloadDetails();
}

// Unlike saveFile, this does not reload the list, because beforeDelete calls it in a loop over
// that same list.
void NotesData::deleteFile() {
  QryGnNfile.deleteRecord();
  if (QryGnNfile.changeCount() > 0) QryGnNfile.applyUpdates(0);
}

void NotesData::choosePath() {
  try {
    ui::FileRequest request;
    request.caption = QStringLiteral("Archivo a Adicionar");
    const QString current =
        QryGnNfile.active() ? QryGnNfile.fieldByName(QStringLiteral("RUT_FILE")).asString() : QString();
    request.fileName = current.trimmed();
    const std::optional<QString> chosen = ui::dialogs().openFile(request);
    if (!chosen) return;
    // A row already in insert or edit state keeps that state; otherwise an edit is started. The
    // path stays in the row until saveFile sends it.
    if (QryGnNfile.state() != db::DataSetState::Edit && QryGnNfile.state() != db::DataSetState::Insert) {
      QryGnNfile.edit();
    }
    QryGnNfile.fieldByName(QStringLiteral("RUT_FILE")).setAsString(chosen->trimmed());
  } catch (const std::exception& e) {
    ui::dialogs().message(
        {QStringLiteral("Error al Eliminar la Especificación del Archivo: ") + ui::exceptionMessage(e),
         QStringLiteral("Notas Zentio HCM"), ui::MessageIcon::Error});
  }
}

void NotesData::openCurrentFile() {
  try {
    const QString path = QryGnNfile.fieldByName(QStringLiteral("RUT_FILE")).asString().trimmed();
    // fromLocalFile builds a file URL, so the path is not read as a web address. A false answer
    // becomes an exception so that it ends in the same message as other failures.
    const bool opened = OpenDocument ? OpenDocument(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened) throw Exception(QStringLiteral("No se pudo abrir %1").arg(path));
  } catch (const std::exception& e) {
    ui::dialogs().message({QStringLiteral("Error al Abrir el Archivo: ") + ui::exceptionMessage(e),
                           QStringLiteral("Notas Zentio HCM"), ui::MessageIcon::Error});
  }
}

}  // namespace zentio::notes
