#pragma once

// TFrmManRepo: the report manager. Every stored dynamic report the session may read, by program, to run over the
// records of the screen it was made for (the calling one) or to delete.

#include "db/client_dataset.h"
#include "framework/addin_entry_points.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace zentio::addins {

class TFrmManRepo : public QDialog {
 public:
  TFrmManRepo(QWidget* parent, const framework::AddinHost& host);

  QComboBox* CmbPrograma = nullptr;
  QTableWidget* GrdReportes = nullptr;
  QPushButton* BtnEjecutar = nullptr;
  QPushButton* BtnEliminar = nullptr;
  QPushButton* BtnCerrar = nullptr;

  // Reads the reports again and shows those of the chosen program.
  void refresh();

 private:
  struct Key {
    QString program;
    int number = 0;
  };
  void buildControls();
  void showRows();
  std::vector<Key> selectedKeys() const;
  void run();
  void removeSelected();
  void guarded(const std::function<void()>& work);

  framework::AddinHost host_;
  db::ClientDataSet reports_{QStringLiteral("QryGnDrepo")};
  QString refusal_;
};

}  // namespace zentio::addins
