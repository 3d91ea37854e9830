#pragma once

// TFrmCorreo: a message with the screen's current selection attached as a spreadsheet, to recipients typed or
// chosen among the suite's users with a mailbox, sent through this computer's mail settings (those of the notes)
// from the user's own mailbox.

#include <QDialog>
#include <QStringList>

#include <cstdint>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace zentio::data {
class AppServerDispatch;
}
namespace zentio::db {
class ClientDataSet;
class DataSet;
class Provider;
}  // namespace zentio::db

namespace zentio::addins {

struct MailSelection {
  db::DataSet* records = nullptr;
  QStringList fields;  // exported in this order
  QString program;
  QString user;
  QString title;
  std::int16_t company = 0;
};

class TFrmCorreo : public QDialog {
 public:
  TFrmCorreo(QWidget* parent, data::AppServerDispatch& server, db::Provider& provider, MailSelection selection);
  ~TFrmCorreo() override;

  QLineEdit* EdtPara = nullptr;
  QListWidget* LstUsuarios = nullptr;
  QLineEdit* EdtAsunto = nullptr;
  QPlainTextEdit* MemMensaje = nullptr;
  QLabel* LblAdjunto = nullptr;
  QPushButton* BtnEnviar = nullptr;
  QPushButton* BtnCancelar = nullptr;

  // The addresses typed and chosen, each once, in that order; raises on one that is no mail address.
  QStringList recipients() const;
  // The attachment's file name.
  QString attachmentName() const;

 private:
  void buildControls();
  void listUsers();
  void send();

  data::AppServerDispatch& server_;
  db::Provider& provider_;
  MailSelection selection_;
};

}  // namespace zentio::addins
