#pragma once

// TDlgDigiflags ("Digiflags asociados al proceso"): shows the values in force of a program's digital flags for
// the current company and its country, read from GN_DIGIF on the server when the dialog is shown. The dialog
// only displays them.

#include "data/sclientdataset.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <vector>

class QTableWidget;

namespace zentio::data {

class SDCOMConnection;

class TDlgDigiflags : public QDialog {
 public:
  // The dialog keeps its own copy of the codes.
  TDlgDigiflags(QWidget* owner, const QStringList& codVari, SDCOMConnection* connection);
  TDlgDigiflags(QWidget* owner, const std::vector<QString>& codVari, SDCOMConnection* connection);

  const QStringList& arCodVari() const { return fArCodVari; }
  std::int16_t smPaiEmpr() const { return fSmPaiEmpr; }
  SClientDataSet& qryGnDigif() { return QryGnDigif; }
  SClientDataSet& qryTemporal() { return QryTemporal; }
  QTableWidget* grid() const { return grid_; }

  // The condition on the codes: "(COD_VARI = 'CODE')" for each code, quotes doubled, joined by " OR ".
  static QString codeCondition(const QStringList& codes);

  // Reads the country of the current company and the flags' values, and fills the grid. Raises the errors of
  // the two statements; the grid is then left empty.
  void FormShow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void buildForm();
  void readCountry();
  void readFlags();
  void fillGrid();

  QStringList fArCodVari;
  SDCOMConnection* fDcomConnection = nullptr;
  std::int16_t fSmPaiEmpr = 1;
  SClientDataSet QryGnDigif{QStringLiteral("QryGnDigif")};
  SClientDataSet QryTemporal{QStringLiteral("QryTemporal")};
  QTableWidget* grid_ = nullptr;
};

}  // namespace zentio::data
