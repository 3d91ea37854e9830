#pragma once

// TFrmGrafica: one graph of the selection, defined and seen at once. Every choice redraws the chart over the
// records the screen holds; "&Guardar" stores it in the program's graphs, "Exportar &PNG" and "Exportar P&DF"
// write it as a picture or a page. Without data (editing a stored graph) it shows the definition only.

#include "graph_plan.h"
#include "graph_store.h"

#include <QDialog>

#include <optional>

class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zentio::db {
class DataSet;
}

namespace zentio::addins {

class TFrmGrafica : public QDialog {
 public:
  // dataSet may be null (no data: no chart, no picture); number 0: a graph not stored yet.
  TFrmGrafica(QWidget* parent, GraphStore& store, db::DataSet* dataSet, GraphPlan plan, int number);

  QLineEdit* EdtNombre = nullptr;
  QComboBox* CmbValor = nullptr;
  QComboBox* CmbFuncion = nullptr;
  QComboBox* CmbGrupo = nullptr;
  QComboBox* CmbSerie = nullptr;
  QComboBox* CmbTipo = nullptr;
  QChartView* ChvGrafica = nullptr;
  QLabel* LblSinDatos = nullptr;
  QPushButton* BtnGuardar = nullptr;
  QPushButton* BtnPng = nullptr;
  QPushButton* BtnPdf = nullptr;
  QPushButton* BtnCerrar = nullptr;

  const GraphPlan& plan() const { return plan_; }
  // The stored number (0 while not stored) and whether anything was stored while the form was open.
  int number() const { return number_; }
  bool stored() const { return stored_; }
  const GraphData& data() const { return data_; }

 private:
  void buildControls();
  void fillChoices();
  void readChoices();
  void redraw();
  void save();
  void exportTo(bool pdf);
  // Runs a button's work; its errors are shown through the dialogs service.
  void guarded(const std::function<void()>& work);

  GraphStore& store_;
  db::DataSet* dataSet_;
  GraphPlan plan_;
  GraphData data_;
  int number_;
  bool stored_ = false;
  bool filling_ = false;
};

}  // namespace zentio::addins
