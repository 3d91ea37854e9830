#pragma once

// TFrmEditarWord: renames a stored Word merge and changes where its two documents are looked for. Choosing an
// entry shows its name, folders and file names; "&Actualizar", enabled once something changed, stores them.

#include "merge/word_merge_store.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zentio::ui {
class TZsListCodigo;
}

namespace zentio::merge {

class TFrmEditarWord : public QDialog {
 public:
  static constexpr const char* kUpdateQuestion = "Esta Seguro Desea Cambiar la Información de la Combinación con Word?";
  static constexpr const char* kBadName = "Nuevo Nombre del Reporte Inválido.";
  static constexpr const char* kBadDataFile = "Nombre Archivo de Datos Inválido.";
  static constexpr const char* kBadTemplate = "Nombre Archivo de Plantilla de Word Inválido.";

  TFrmEditarWord(WordMergeStore& store, QWidget* parent);

  ui::TZsListCodigo* ZLCReportes = nullptr;
  QLineEdit* EdtNuevoNombre = nullptr;
  QLabel* LblDirDatos = nullptr;
  QLineEdit* EdtArcDatos = nullptr;
  QPushButton* BtnDirDatos = nullptr;
  QLabel* LblDirPlan = nullptr;
  QLineEdit* EdtArcPlan = nullptr;
  QPushButton* BtnDirPlan = nullptr;
  QPushButton* BtnActualizar = nullptr;
  QPushButton* BtnCancelar = nullptr;

  void prepare();
  // Shows the entry's definition.
  void choose(int row);
  void ActualizarClick();

 private:
  void changed();
  void chooseFolder(QLabel& label);

  WordMergeStore* store_;
  int number_ = 0;
  bool showing_ = false;
};

}  // namespace zentio::merge
