#pragma once

// TFrmUDRepor: the generation dialog of the dynamic reports. The user picks fields of the screen's records,
// generates the automatic layout, previews and designs it and stores it under a name in the program's menu; the
// host also runs stored reports through it (AbrirReporteDinamico).

#include "export/dynreport/dynamic_report_data.h"
#include "export/dynreport/tnvfrxdataset.h"
#include "report/page_model.h"
#include "report/report_template.h"
#include "report/ui/report_designer.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace zentio::data {
class SDCOMConnection;
}
namespace zentio::db {
class DataSet;
}
namespace zentio::ui {
class TZsListCodigo;
}

namespace zentio::dynreport {

class TFrmUDRepor : public QDialog {
 public:
  static constexpr const char* kCaption = "ZentiO - Reportes Dinámicos";

  explicit TFrmUDRepor(QWidget* parent = nullptr);
  ~TFrmUDRepor() override;
  TFrmUDRepor(const TFrmUDRepor&) = delete;
  TFrmUDRepor& operator=(const TFrmUDRepor&) = delete;

  ui::TZsListCodigo* ZLCDisp = nullptr;
  ui::TZsListCodigo* ZLCSele = nullptr;
  QPushButton* SpBtnAgregar = nullptr;
  QPushButton* SpBtnAgregarTodos = nullptr;
  QPushButton* SpBtnQuitar = nullptr;
  QPushButton* SpBtnQuitarTodos = nullptr;
  QLineEdit* EdtNomRepo = nullptr;
  QPushButton* BtnGenerar = nullptr;
  QPushButton* BtnPreview = nullptr;
  QPushButton* BtnDiseno = nullptr;
  QPushButton* BtnGuardar = nullptr;
  QPushButton* BtnSalir = nullptr;

  void IniciarReporteDinamico(data::SDCOMConnection* pDCServidor, std::int16_t pSmCodiEmpr, db::DataSet* pQr,
                              bool pBoUsuaAudi, const QString& pStTituloForma, const QString& pNombreForma,
                              const QString& pStCodiUsua, const QString& pStNombProg);
  void CargarCampos(db::DataSet& pDataset);
  void AbrirReporteDinamico(int pInRmt);
  bool CreoReporte() const { return gBoCreoReporte; }
  bool GeneroReporte() const { return gBoGeneroReporte; }

  // The handlers of the buttons; errors reach the caller (the buttons send them to the application's handler).
  void FormShow();
  void BtnGenerarClick();
  void BtnPreviewClick();
  void BtnDisenoClick();
  void BtnGuardarClick();
  void moveSelectedToReport();
  void moveAllToReport();
  void moveSelectedBack();
  void moveAllBack();

  // The working report and the template every generation starts from.
  report::Report FrxReport;
  const report::Report& startingReport() const { return starting_; }
  DynamicReportData& reportData() { return data_; }

  // The preview window of the dialog's reports before it is shown (the host's preview settings). Single slot;
  // unset, the window takes the application's title.
  std::function<void(QWidget& previewWindow)> OnPreview;
  // The working report run over the company data and the host's records.
  report::Document prepareReport();
  // The data sets and fields the designer's pick-lists offer.
  std::vector<report::DesignDataSet> designFields() const;
  // The report's variables as the dialog answers them.
  std::optional<db::Variant> reportValue(const QString& name) const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showDocument(report::Document document);
  void setDesignButtons(bool enabled);
  void moveEntries(ui::TZsListCodigo& from, ui::TZsListCodigo& to, bool all);

  report::Report starting_;
  DynamicReportData data_;
  // The default database of the reports' own queries: the host's connection.
  TNvFrxDBComponents dbComponents_;
  db::DataSet* qryDatos_ = nullptr;
  QString gStCodUsua, gStNomProg, gStNombreForma, gStTituloForma;
  std::int16_t gSmCodEmpr = 0;
  bool gBoUsuaAudi = false;
  bool gBoGeneroReporte = false;
  bool gBoCreoReporte = false;
  bool shown_ = false;
};

// The name under which the reports' own queries find the host's connection.
inline constexpr const char* kConnectionName = "DCOMCnction";

// The preview window of a dynamic report: only the system menu and the application's title.
void dynamicReportPreviewSettings(QWidget& previewWindow);

}  // namespace zentio::dynreport
