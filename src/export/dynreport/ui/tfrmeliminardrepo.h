#pragma once

// TFrmEliminarDRepo: the deletion dialog of the dynamic reports. It lists the program's stored reports by name;
// "&Aceptar" deletes the marked ones on the server after one question and closes the dialog.

#include "export/dynreport/dynamic_report_data.h"

#include "data/sdatasource.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QPushButton;

namespace zentio::ui {
class TZentioDBgrid;
}

namespace zentio::dynreport {

class TFrmEliminarDRepo : public QDialog {
 public:
  static constexpr const char* kCaption = "Eliminar Reportes Dinámicos";

  explicit TFrmEliminarDRepo(QWidget* parent = nullptr);
  ~TFrmEliminarDRepo() override;
  TFrmEliminarDRepo(const TFrmEliminarDRepo&) = delete;
  TFrmEliminarDRepo& operator=(const TFrmEliminarDRepo&) = delete;

  ui::TZentioDBgrid* DBGrdReportes = nullptr;
  QPushButton* BtnAceptar = nullptr;
  QPushButton* BtnCancelar = nullptr;

  // Lists the program's reports and shows the dialog; pBoEliminoReporte tells whether any was deleted. The
  // password is not used: the server knows the session.
  void EliminarReporteDinamico(data::SDCOMConnection* pDCServidor, std::int16_t pSmCodiEmpr, bool& pBoEliminoReporte,
                               const QString& pStTituloForma, const QString& pNombreForma, const QString& pStPassWord,
                               const QString& pStCodiUsua, const QString& pStNombProg);
  // Lists the reports (the first half of EliminarReporteDinamico, for a host that shows the dialog itself).
  void listReports(data::SDCOMConnection* connection, const QString& program, const QString& title);
  void BtnAceptarClick();
  bool eliminoReporte() const { return deleted_; }
  DynamicReportData& reportData() { return data_; }

 private:
  DynamicReportData data_;
  data::SDataSource DtsGnDrepo{&data_.QryGnDrepo};
  QString title_;
  bool deleted_ = false;
};

}  // namespace zentio::dynreport
