#pragma once

// The datasets of the notes form and the rules on them: which notes are shown, new and edited notes, the alert
// switch, the checks and numbering on save, mailing after save, deleting with attached files, and the file
// list of the current note. The form's controls sit on top of this; it asks the user only through the dialogs
// service, so every rule runs the same with or without the form on screen.

#include "data/sclientdataset.h"
#include "data/sdatasource.h"

#include <QString>

#include <functional>

namespace zentio::data {
class SDCOMConnection;
}

namespace zentio::notes {

// The priority codes of an alert and their labels: "0" "Alta", "1" "Media", "2" "Baja".
QString priorityLabel(const QString& code);

class NotesData {
 public:
  NotesData();
  NotesData(const NotesData&) = delete;
  NotesData& operator=(const NotesData&) = delete;

  // Every dataset uses this connection.
  void setConnection(data::SDCOMConnection* connection);
  data::SDCOMConnection* connection() const { return connection_; }

  data::SClientDataSet QryGnNotas{QStringLiteral("QryGnNotas")};
  data::SClientDataSet QryGnNfile{QStringLiteral("QryGnNfile")};
  data::SClientDataSet QryGnConot{QStringLiteral("QryGnConot")};
  data::SClientDataSet QryGnUsuar{QStringLiteral("QryGnUsuar")};
  data::SClientDataSet QryTemporal{QStringLiteral("QryTemporal")};
  data::SClientDataSet QryExiste{QStringLiteral("QryExiste")};
  data::SDataSource DtsGnNotas{&QryGnNotas};
  data::SDataSource DtsGnNfile{&QryGnNfile};
  data::SDataSource DtsGnUsuar{&QryGnUsuar};

  // The context of the open notes.
  QString FUsuario, FNombreForma, FNombreCampo, FTemaCampo, FAliasName, FTituloForma;
  int FRMT_NOTA = 0;
  bool gBoModificado = false;

  // Opens the notes of the form (or of the field value) for the user.
  void openNotes(const QString& user, const QString& form, const QString& field, const QString& value);
  void openOneNote(const QString& user, const QString& form, int number);
  void openNoteByNumber(const QString& form, int number);
  bool existenNotas(const QString& user, const QString& form, const QString& field, const QString& value);
  void reloadUsers();
  void closeAll();
  // The mail details and files of the current note.
  void reloadDetails();

  // The file row's path from the file chooser; the current file opened with its program.
  void choosePath();
  void openCurrentFile();
  // Sends the file list's pending changes (the form's save and delete on that list).
  void saveFile();
  void deleteFile();

  // The alert switch changed ALE_NOTA to "S" (true) or "N" (false): the form enables its alert controls.
  std::function<void(bool on)> OnAlertSwitched;
  // Opens a file with its program; the desktop's association unless a test replaces it. Single slot.
  std::function<bool(const QString& path)> OpenDocument;
  // The server's time for the audit fields; the connection's BuscarFechaServidor unless a test replaces it.
  QDateTime serverTime();

 private:
  void prepare(data::SClientDataSet& dataSet, const QString& provider);
  void bindNoteFields();
  void newNote();
  void beforeEdit();
  void beforePost();
  void afterPost();
  void beforeDelete();
  void afterDelete();
  void afterScroll();
  void newFile();
  void beforeFilePost();
  void alertChanged();
  void calcMailDetails();
  int nextNumber(const QString& form);

  data::SDCOMConnection* connection_ = nullptr;
  bool deletingFiles_ = false;
};

}  // namespace zentio::notes
