#pragma once

// TFrmEliminarWord: the program's stored Word merges (names shown, numbers as codes); "&Aceptar" or a double
// click deletes the selected ones, with their documents, after a question.

#include "merge/word_merge_store.h"

#include <QDialog>

class QPushButton;

namespace zentio::ui {
class TZsListCodigo;
}

namespace zentio::merge {

class TFrmEliminarWord : public QDialog {
 public:
  static constexpr const char* kDeleteQuestion = "Esta Seguro Desea Eliminar los Reportes Dinámicos Seleccionados?";

  TFrmEliminarWord(WordMergeStore& store, QWidget* parent);

  ui::TZsListCodigo* ZLCReportes = nullptr;
  QPushButton* BtnAceptar = nullptr;
  QPushButton* BtnCancelar = nullptr;

  void prepare();
  void AceptarClick();
  bool deleted() const { return deleted_; }

 private:
  WordMergeStore* store_;
  bool deleted_ = false;
};

// Deletes a stored document when it is a file of its own (a folder or what a link points at is left alone).
void removeMergeDocument(const QString& path);

}  // namespace zentio::merge
