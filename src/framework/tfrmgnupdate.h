#pragma once

// TFrmGnUpdate: the group update dialog. The user types the new values of the fields of the screen's main table
// in a grid (one row per field: label, name, type letter, value) and confirms with "Si"; the functions below
// build the field structure once, show the dialog and turn its values into name=value pairs or into the group
// UPDATE of the selection.

#include "data/sclientdataset.h"
#include "framework/tarreglocampos.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace zentio::framework {

class TFrmGnUpdate : public QDialog {
 public:
  static constexpr const char* kQuestion = "Desea Continuar con La Actualización en  Grupo";
  static constexpr const char* kNothingToUpdate = "No Existen Modificaciones Para Actualizar!!!";

  explicit TFrmGnUpdate(QWidget* parent = nullptr);

  QTableWidget* StrngGrdUpdate = nullptr;
  QLineEdit* EdtCampos = nullptr;
  QLabel* LblPregunta = nullptr;
  QPushButton* BtnSi = nullptr;
  QPushButton* BtnNo = nullptr;

  QString FStDriverDB;
  QString FStMainTable;
  QString FStAliasUPD;
  data::SClientDataSet* FCdsDataSet = nullptr;
  // The confirmed values as name=value pairs joined by ",".
  QString FCAmposBloqueo;
  // The same pairs one by one, so that a value holding a comma stays whole.
  std::vector<std::pair<QString, QString>> FPares;

  // The rows of the grid: one per entry of the structure.
  void llenar(const TArregloCamposList& campos);
  // The entries as the grid holds them now, values included.
  TArregloCamposList filas() const;
  // Search box: the first row whose label contains the text becomes the top row and is selected.
  void EdtCamposChange(const QString& text);
  // "Si": the values typed are taken; with none the user is told and the dialog stays open.
  void BtnSiClick();

 protected:
  void showEvent(QShowEvent* event) override;
};

// Builds the field structure of the dataset: its visible data fields that the main table has (probed on the
// server through `probe`'s connection), less the company and audit fields.
void PLsGn_GenerarEstructura(data::SClientDataSet& pQuery, TArregloCamposList& pLstCampos, bool pBoUpperCase);
void PLsGn_LiberarEstructura(TArregloCamposList& pLstCampos);

// Shows the dialog; true when the user confirmed, with the values as name=value pairs.
bool FboGn_EstructurarCambios(TFrmGnUpdate& dialog, const TArregloCamposList& pArCamposUpdate, QString& pArCamposCambio,
                              bool pBoUpperCase);
// Shows the dialog; true when the user confirmed and the values gave at least one assignment, with the group
// UPDATE of the dataset's selection in pSQL.
bool FboGn_EstructurarUpdate(TFrmGnUpdate& dialog, const TArregloCamposList& pArCamposUpdate,
                             QStringList& pArCamposBloqueo, bool pBoUpperCase, const QString& PStUsuario, QString& pSQL,
                             data::SClientDataSet& pQuery);

}  // namespace zentio::framework
