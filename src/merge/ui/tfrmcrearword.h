#pragma once

// TFrmCrearWord: a new Word merge. The user moves fields from "Campos Disponibles" to "Campos Seleccionados",
// names the definition and its two files, writes the data file ("&Generar"), creates or opens the template
// ("&Plantilla") and stores the definition in the form's menu ("&Guardar").

#include "merge/ui/word_merge.h"
#include "merge/word_merge_store.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zentio::ui {
class TZsListCodigo;
}

namespace zentio::merge {

class TFrmCrearWord : public QDialog {
 public:
  static constexpr const char* kNoFields = "No Ha Seleccionado ningun Campo.";
  static constexpr const char* kNoQuery = "No Hay Datos Abiertos. Por Favor Abra el Query Haciendo QBE";
  static constexpr const char* kNoRecords =
      "El Query QBE no Tiene Registros. Sin Registros Word no Permite Crear un Combinación.";
  static constexpr const char* kNoDataFile = "No Hay Definido Archivo de Datos.";
  static constexpr const char* kStoreQuestion = "Desea Guardar Esta Definición de Combinación con Word?";
  static constexpr const char* kDataFileMissing = "Archivo de Datos no Existe o no ha sido Generado.";
  static constexpr const char* kTemplateMissing = "Archivo de Plantilla de Word no Existe o no ha sido Creado.";
  static constexpr const char* kStoreErrorPrefix = "Ocurrió un error al momento de guardar la plantilla: ";

  TFrmCrearWord(const WordMergeContext& context, WordMergeStore& store);

  ui::TZsListCodigo* ZLCDisp = nullptr;
  ui::TZsListCodigo* ZLCSele = nullptr;
  QPushButton* BtnSelAlgunos = nullptr;
  QPushButton* BtnSelTodos = nullptr;
  QPushButton* BtnDisAlgunos = nullptr;
  QPushButton* BtnDisTodos = nullptr;
  QLineEdit* EdtNomRepo = nullptr;
  QLabel* LblDirDatos = nullptr;
  QLineEdit* EdtArcDatos = nullptr;
  QPushButton* BtnDirDatos = nullptr;
  QLabel* LblDirPlan = nullptr;
  QLineEdit* EdtArcPlan = nullptr;
  QPushButton* BtnDirPlan = nullptr;
  QPushButton* BtnGenerar = nullptr;
  QPushButton* BtnPlantilla = nullptr;
  QPushButton* BtnGuardar = nullptr;
  QPushButton* BtnSalir = nullptr;

  // The lists, the folder and the proposed names, from the query and the stored definitions.
  void prepare();
  bool stored() const { return stored_; }

  // The full paths as typed: folder and file name, trimmed.
  QString dataPath() const;
  QString templatePath() const;

  void selectSome();
  void selectAll();
  void dropSome();
  void dropAll();
  void GenerarClick();
  void PlantillaClick();
  void GuardarClick();

 private:
  void chooseFolder(QLabel& label);
  void store();

  WordMergeContext context_;
  WordMergeStore* store_;
  bool stored_ = false;
};

// Moves the entries (the selected ones, or all) with their codes to the end of the other list.
void moveCodedEntries(ui::TZsListCodigo& from, ui::TZsListCodigo& to, bool all);

// The template at the path: made as an empty letter when it does not exist yet, then opened in the word processor.
void createAndOpenTemplate(const QString& path);

}  // namespace zentio::merge
