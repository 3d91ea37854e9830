#pragma once

// TFrmVerificarCarne: the card check of the card-request screen ("Verificar Carné"). The user pastes the text of a
// card's QR code (a hand scanner types it and presses Enter) or opens a picture or PDF of the card, and the server
// answers whether the card is valid (with the holder's name, the company and the issue date), revoked, unknown or
// forged. The dialog only asks: the server decides, with its key and its records.

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zentio::data {
class SDCOMConnection;
}

namespace zentio::cardrequest {

class TFrmVerificarCarne : public QDialog {
 public:
  static constexpr const char* kCaption = "Verificar Carné";

  explicit TFrmVerificarCarne(data::SDCOMConnection& connection, QWidget* parent = nullptr);

  QPlainTextEdit* edtCodigo = nullptr;
  QPushButton* BtnVerificar = nullptr;
  QPushButton* BtnAbrirImagen = nullptr;
  QPushButton* BtnCerrar = nullptr;
  QLabel* lblResultado = nullptr;

  // Checks the code in edtCodigo on the server and shows the answer; the answer's text.
  QString BtnVerificarClick();
  // Reads the first QR code of a picture or PDF chosen through the dialogs service into edtCodigo and checks it.
  void BtnAbrirImagenClick();

 private:
  data::SDCOMConnection& connection_;
};

// The answer for the user of a state VerificarCarne gives.
QString verificationText(const QString& state, const QString& name, const QString& company, const QString& issued);

}  // namespace zentio::cardrequest
