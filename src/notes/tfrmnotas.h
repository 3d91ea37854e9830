#pragma once

// TFrmNotas: the modal notes form. A subject edit above three pages ("Notas", "Texto", "Archivos"), a grid
// view of the notes that a toggle button swaps with the pages, the notes navigator, the print button and a
// status bar. The rules live in NotesData; this form binds controls to its datasets by the system's names.

#include "notes/notes_data.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace zentio::ui {
class TDBCheckBox;
class TDBEdit;
class TZNavegador;
class TZentioDBgrid;
class TZsFecha;
}  // namespace zentio::ui

namespace zentio::notes {

class TFrmNotas : public QDialog {
 public:
  explicit TFrmNotas(QWidget* owner = nullptr);
  ~TFrmNotas() override;

  NotesData& data() { return data_; }

  // Gives every dataset the connection and fills the status bar and context; then the entry point opens the
  // notes and calls showNotes().
  void prepare(data::SDCOMConnection* connection, const QString& user);
  // Sets the caption and shows the form modally through the dialogs service; the notes close with it.
  int showNotes(const QString& caption);
  // Only delete, edit, save and cancel in the navigator (one note).
  void limitToOneNote();

  // The print button: PImprimirNota of ZQuNota.dll, loaded for the call; nothing when it is absent.
  void imprimir();
  // Grid view or detail pages.
  void toggleView();

  // Closing (Esc, the close box) with a note being typed asks whether to save it first; Cancel, or a save that
  // failed, keeps the form open.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  QWidget* buildNotesPage();
  QWidget* buildTextPage();
  QWidget* buildFilesPage();
  void enableAlertControls(bool on);
  void syncFromRecord();
  void fillUsers();
  void userChosen(int index);
  void priorityChosen(int index);

  NotesData data_;
  QStackedWidget* views_ = nullptr;
  QTabWidget* pages_ = nullptr;
  ui::TZentioDBgrid* grid_ = nullptr;
  ui::TZNavegador* navigator_ = nullptr;
  ui::TZNavegador* filesNavigator_ = nullptr;
  QComboBox* users_ = nullptr;
  QComboBox* priority_ = nullptr;
  ui::TDBCheckBox* alert_ = nullptr;
  ui::TDBCheckBox* fulfilled_ = nullptr;
  ui::TDBCheckBox* mail_ = nullptr;
  ui::TDBCheckBox* show_ = nullptr;
  ui::TDBEdit* dueDate_ = nullptr;
  ui::TZsFecha* dateButton_ = nullptr;
  QLabel* statusUser_ = nullptr;
  QLabel* statusTime_ = nullptr;
  bool syncing_ = false;
};

}  // namespace zentio::notes
