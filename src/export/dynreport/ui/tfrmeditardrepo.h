#pragma once

// TFrmEditarDRepo: the editing dialog of the dynamic reports. The user renames stored reports and redesigns
// their templates; the changes stay in the dialog until "&Aceptar" sends them all after one question.

#include "data/sclientdataset.h"
#include "data/sdatasource.h"
#include "export/dynreport/dynamic_report_data.h"
#include "report/report_template.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QPushButton;

namespace zentio::db {
class DataSet;
}
namespace zentio::ui {
class TDBEdit;
class TZentioDBgrid;
}  // namespace zentio::ui

namespace zentio::dynreport {

class TFrmEditarDRepo : public QDialog {
 public:
  explicit TFrmEditarDRepo(QWidget* parent = nullptr);
  ~TFrmEditarDRepo() override;
  TFrmEditarDRepo(const TFrmEditarDRepo&) = delete;
  TFrmEditarDRepo& operator=(const TFrmEditarDRepo&) = delete;

  data::SClientDataSet QryGnDrepo{QStringLiteral("QryGnDrepo")};
  data::SDataSource DtsGnDrepo{&QryGnDrepo};
  ui::TZentioDBgrid* DBGrdReportes = nullptr;
  ui::TDBEdit* DBENomDrep = nullptr;
  QPushButton* BtnAceptar = nullptr;
  QPushButton* BtnDiseno = nullptr;
  QPushButton* BtnCancelar = nullptr;

  void EditarReporteDinamico(data::SDCOMConnection* pDCServidor, db::DataSet* pCds, const QString& pStTituloForma,
                             const QString& pNombreForma, const QString& pStCodiUsua, const QString& pStNombProg,
                             std::int16_t pSmCodiEmpr);
  // The opening half of EditarReporteDinamico (the reports, the company data), for a host showing the dialog.
  void openReports(data::SDCOMConnection* connection, db::DataSet* pCds, const QString& title, const QString& user,
                   const QString& program, std::int16_t company);

  void BtnAceptarClick();
  void BtnDisenoClick();
  void BtnCancelarClick();
  void DBENomDrepExit();

  // The designer on the template of the current row: loads it, designs it and keeps the result in the row.
  // Single slot for tests; unset, the report designer is shown through the dialogs service.
  std::function<bool(report::Report& report)> OnDesign;
  DynamicReportData& reportData() { return data_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void beforePost();
  void rowChanged();

  DynamicReportData data_;
  db::DataSet* qryDatos_ = nullptr;
  QString title_, user_, program_;
  QString applyError_;
};

}  // namespace zentio::dynreport
