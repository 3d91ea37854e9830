#pragma once

// TFrmExcelex: the field-selection dialog of the spreadsheet and database-file exports. "Datos Disponibles" lists
// the fields the user may export, "Datos Seleccionados" the chosen ones in column order; entries move with the
// four buttons or a double-click. PStGn_CamposExp and AccessExport open it and hand the choice to the writer.

#include "db/dataset.h"
#include "export/export_log.h"
#include "export/export_prompts.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

namespace zentio::exporting {

class TFrmExcelex : public QDialog {
 public:
  static constexpr const char* kCaptionExcel = "ZentiO HCM - Exportar Excel";
  static constexpr const char* kCaptionAccess = "ZentiO HCM - Exportar MS Access";

  explicit TFrmExcelex(QWidget* parent = nullptr);

  QString FUsuario;
  QLabel* LblExportar = nullptr;
  QLabel* LblSeleccion = nullptr;
  QListWidget* LstDisponibles = nullptr;
  QListWidget* LstSeleccionados = nullptr;
  QPushButton* BtnAgregar = nullptr;
  QPushButton* BtnAgregarTodos = nullptr;
  QPushButton* BtnQuitar = nullptr;
  QPushButton* BtnQuitarTodos = nullptr;
  QPushButton* BtnAceptar = nullptr;
  QPushButton* BtnCerrar = nullptr;

  // Fills "Datos Disponibles" with the fields (label shown, name as code) and empties the selection.
  void offer(const std::vector<db::Field*>& fields);
  // The codes of "Datos Seleccionados", in order.
  QStringList selectedFields() const;

  // Moving entries: the selected ones in list order, or all, to the end of the other list.
  void addSelected();
  void addAll();
  void removeSelected();
  void removeAll();
};

// What the exports get from their host: the user type, the company, the log and the prompts.
struct ExportContext {
  QString userType;
  std::int16_t company = 0;
  ExportLog log;
  ExportPrompts prompts;
  QWidget* parent = nullptr;
};

// The spreadsheet export of the dataset: the dialog, then TscExcelExport over the chosen fields.
void PStGn_CamposExp(db::DataSet& FDataset, const QString& pStTipoUsuario, const ExportContext& context);
// The database-file export of the dataset: the dialog with data fields only, then TZAccessExport.
void AccessExport(db::DataSet& FDataset, const QString& pStTipoUsuario, const ExportContext& context);

}  // namespace zentio::exporting
