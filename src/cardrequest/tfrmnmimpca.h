#pragma once

// TFrmNmImpCa: the small modal dialog of the card print button. The user picks the face to print (the front or
// the back of the landscape card, or the portrait card "Medida"); for the portrait card the dialog also takes
// the logo's path on the server and, when the company has never numbered a card, the number to start from.

#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zentio::ui {
class TLabel;
}

namespace zentio::cardrequest {

class TFrmNmImpCa : public QDialog {
 public:
  static constexpr const char* kCaption = "Selección de Cara";
  // The faces, as the radio group's item indexes.
  enum Cara : std::int16_t { kAnverso = 0, kReverso = 1, kMedida = 2 };

  explicit TFrmNmImpCa(QWidget* parent = nullptr);

  // ---- controls ----
  // The face; its items are RdgCara_0..RdgCara_2 and none is chosen when the dialog opens.
  QGroupBox* RdgCara = nullptr;
  QGroupBox* grpMedida = nullptr;
  QCheckBox* chkInicializar = nullptr;
  ui::TLabel* Label1 = nullptr;
  QLineEdit* edtNroCarne = nullptr;
  ui::TLabel* lblRutaLogo = nullptr;
  QLineEdit* edtRutaLogo = nullptr;
  ui::TLabel* Label2 = nullptr;
  // Our addition: the chosen face as single cards (as designed) or on print-ready sheets (card_sheets.h).
  ui::TLabel* lblSalida = nullptr;
  QComboBox* CmbSalida = nullptr;
  QPushButton* BtnAceptar = nullptr;
  QPushButton* BtnCancelar = nullptr;

  // ---- state ----
  std::int16_t gSmNroCarne = 0;  // the company's highest card number, set by the caller before showing
  std::int16_t gSmCara = -1;     // the chosen face, set by "&Aceptar"
  bool gBoMedida = false;
  bool gBoInicializa = false;
  std::int16_t gSmNroCarneIni = 0;  // the first number to hand out
  QString gStRutaLogo;
  // The output "&Aceptar" took from CmbSalida.
  enum Salida : std::int16_t { kCarneIndividual = 0, kPliegoCarta = 1, kPliegoA4 = 2 };
  std::int16_t gSmSalida = kCarneIndividual;

  void SetRutaLogo(const QString& path);

  // The chosen item of RdgCara; -1 when none.
  int RdgCaraItemIndex() const;
  // How many columns RdgCara lays its items out in.
  int RdgCaraColumns() const { return columns_; }

  // ---- handlers ----
  void RdgCaraClick();
  void chkInicializarClick();
  // Raise (leaving the dialog open) when what was chosen cannot be printed.
  void BtnAceptarClick();
  void BtnCancelarClick();

  // Esc and the window's close box close with Cancel, unless the dialog was already accepted.
  void reject() override;

 private:
  void setRdgCaraColumns(int columns);
  void showMedidaControls();

  QButtonGroup* caraGroup_ = nullptr;
  QGridLayout* caraLayout_ = nullptr;
  std::array<QRadioButton*, 3> caraButtons_{};
  int columns_ = 0;
};

}  // namespace zentio::cardrequest
