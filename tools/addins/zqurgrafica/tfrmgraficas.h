#pragma once

// TFrmGraficas: the program's stored graphs to choose from, one to edit or several to delete.

#include "graph_store.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;

namespace zentio::addins {

class TFrmGraficas : public QDialog {
 public:
  enum class Mode { Edit, Delete };
  TFrmGraficas(QWidget* parent, Mode mode, const std::vector<StoredGraph>& graphs);

  QListWidget* LstGraficas = nullptr;
  QPushButton* BtnAceptar = nullptr;
  QPushButton* BtnCancelar = nullptr;

  // The numbers of the chosen graphs, in the list's order.
  std::vector<int> chosen() const;
};

}  // namespace zentio::addins
