/*
 * Builds and runs the modal dialog that asks how cards are printed: which side, from which
 * starting number, with which logo path and in which output format. Clicking a side or the check
 * box only rearranges and enables controls. The answers reach the member fields when the user
 * accepts and every check has passed. gSmNroCarne is read but not set here, so it must hold its
 * value before the user picks a side, because it decides whether a starting number is offered.
 */
#include "cardrequest/tfrmnmimpca.h"

#include "dialogs/dialogs.h"
#include "ui/controls/tlabel.h"
#include "ui/services/application.h"
#include "ui/services/fixed_dialog.h"
#include "util/exceptions.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <exception>
#include <limits>

namespace zentio::cardrequest {

namespace {

// The dialog closes with ui::Button values rather than QDialog's Accepted and Rejected, so the
// result of running it has to be compared with these.
constexpr int kModalOk = static_cast<int>(ui::Button::Ok);
constexpr int kModalCancel = static_cast<int>(ui::Button::Cancel);

// A handler's error goes to the application's error handler and the dialog stays open.
template <typename F>
void guarded(F&& action) {
  // Qt does not support exceptions leaving a slot, so each handler is connected through this
  // wrapper. Only types derived from std::exception are caught.
  try {
    action();
  } catch (const std::exception& e) {
    ui::application().handleException(e);
  }
}

// The starting number the user typed: a whole number a card can carry (16-bit, counted from 1).
bool parseStartNumber(const QString& text, std::int16_t& number) {
  bool ok = false;
  // toInt clears ok for empty text, fractions and values beyond int. The range is tested before
  // narrowing: "32768" parses but is refused, while " 12 " gives 12. On failure number keeps its
  // old value.
  const int value = text.trimmed().toInt(&ok);
  if (!ok || value < 1 || value > std::numeric_limits<std::int16_t>::max()) return false;
  number = static_cast<std::int16_t>(value);
  return true;
}

}  // namespace

TFrmNmImpCa::TFrmNmImpCa(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmNmImpCa"));
  setWindowTitle(QString::fromUtf8(kCaption));

  RdgCara = new QGroupBox(this);
  RdgCara->setObjectName(QStringLiteral("RdgCara"));
  caraLayout_ = new QGridLayout(RdgCara);
  caraGroup_ = new QButtonGroup(RdgCara);
  const char* const items[] = {"Anverso", "Reverso", "Medida"};
  for (int i = 0; i < 3; ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(items[i]), RdgCara);
    button->setObjectName(QStringLiteral("RdgCara_%1").arg(i));
    // The button's id is its position in items. RdgCaraItemIndex returns it, it is compared with
    // kMedida and it ends up in gSmCara, so reordering the captions changes the meaning of all
    // three.
    caraGroup_->addButton(button, i);
    caraButtons_[static_cast<std::size_t>(i)] = button;
  }
  // idClicked reports user clicks only. Checking a button from code does not run RdgCaraClick, so
  // the dependent controls would stay as they were.
  connect(caraGroup_, &QButtonGroup::idClicked, this, [this](int) { guarded([this] { RdgCaraClick(); }); });

  grpMedida = new QGroupBox(this);
  grpMedida->setObjectName(QStringLiteral("grpMedida"));
  chkInicializar = new QCheckBox(
      QStringLiteral("No se ha encontrado valor en el Número de carné para ningún registro, ¿Desea inicializar en  "
                     "un número específico?"),
      grpMedida);
  chkInicializar->setObjectName(QStringLiteral("chkInicializar"));
  connect(chkInicializar, &QCheckBox::clicked, this, [this] { guarded([this] { chkInicializarClick(); }); });
  edtNroCarne = new QLineEdit(grpMedida);
  edtNroCarne->setObjectName(QStringLiteral("edtNroCarne"));
  Label1 = new ui::TLabel(QStringLiteral("Inicializar en:"), grpMedida);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setFocusControl(edtNroCarne);
  auto* medidaLayout = new QVBoxLayout(grpMedida);
  medidaLayout->addWidget(chkInicializar);
  auto* startRow = new QHBoxLayout;
  startRow->addWidget(Label1);
  startRow->addWidget(edtNroCarne);
  startRow->addStretch();
  medidaLayout->addLayout(startRow);

  edtRutaLogo = new QLineEdit(this);
  edtRutaLogo->setObjectName(QStringLiteral("edtRutaLogo"));
  lblRutaLogo = new ui::TLabel(QStringLiteral("Logo Empresa:"), this);
  lblRutaLogo->setObjectName(QStringLiteral("lblRutaLogo"));
  lblRutaLogo->setFocusControl(edtRutaLogo);
  Label2 = new ui::TLabel(QStringLiteral("(JPG, BMP) (Dim. Máx. 386x77)  -  Ruta del Servidor *"), this);
  Label2->setObjectName(QStringLiteral("Label2"));

  BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
  BtnAceptar->setDefault(true);
  connect(BtnAceptar, &QPushButton::clicked, this, [this] { guarded([this] { BtnAceptarClick(); }); });
  BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  connect(BtnCancelar, &QPushButton::clicked, this, [this] { guarded([this] { BtnCancelarClick(); }); });

  auto* layout = new QVBoxLayout(this);
  ui::makeFixedDialog(*this);
  layout->addWidget(RdgCara);
  layout->addWidget(grpMedida);
  auto* logoRow = new QHBoxLayout;
  logoRow->addWidget(lblRutaLogo);
  logoRow->addWidget(edtRutaLogo, 1);
  layout->addLayout(logoRow);
  layout->addWidget(Label2);
  auto* outputRow = new QHBoxLayout;
  lblSalida = new ui::TLabel(QStringLiteral("Salida:"), this);
  lblSalida->setObjectName(QStringLiteral("lblSalida"));
  CmbSalida = new QComboBox(this);
  CmbSalida->setObjectName(QStringLiteral("CmbSalida"));
  // The position of an entry is what gSmSalida receives, so the order matters as much as the text.
  CmbSalida->addItems({QStringLiteral("Carné individual"), QStringLiteral("Pliegos tamaño Carta con marcas de corte"),
                       QStringLiteral("Pliegos tamaño A4 con marcas de corte")});
  lblSalida->setFocusControl(CmbSalida);
  outputRow->addWidget(lblSalida);
  outputRow->addWidget(CmbSalida, 1);
  layout->addLayout(outputRow);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addStretch();
  buttonRow->addWidget(BtnAceptar);
  buttonRow->addWidget(BtnCancelar);
  layout->addLayout(buttonRow);

  // The side buttons enter their grid for the first time here. columns_ must therefore start at
  // something other than 3, or the early return would leave them unplaced.
  setRdgCaraColumns(3);
  grpMedida->setVisible(false);
  chkInicializar->setVisible(false);
  showMedidaControls();
}

void TFrmNmImpCa::SetRutaLogo(const QString& path) {
  gStRutaLogo = path;
  edtRutaLogo->setText(path);
}

int TFrmNmImpCa::RdgCaraItemIndex() const {
  // Gives -1 while no side is checked, which is the state the dialog opens in.
  return caraGroup_->checkedId();
}

void TFrmNmImpCa::setRdgCaraColumns(int columns) {
  if (columns == columns_) return;
  columns_ = columns;
  // Rounds up so every button finds a row: three buttons in 3 columns give (3+3-1)/3 = 1 per
  // column, and in 1 column give 3. columns must be at least 1.
  const int perColumn = (static_cast<int>(caraButtons_.size()) + columns - 1) / columns;
  for (std::size_t i = 0; i < caraButtons_.size(); ++i) caraLayout_->removeWidget(caraButtons_[i]);
  for (std::size_t i = 0; i < caraButtons_.size(); ++i) {
    const int index = static_cast<int>(i);
    // Fills downwards first, then across: with 3 per column, index 2 goes to row 2, column 0; with
    // 1 per column, to row 0, column 2.
    caraLayout_->addWidget(caraButtons_[i], index % perColumn, index / perColumn);
  }
}

void TFrmNmImpCa::showMedidaControls() {
  const bool medida = RdgCaraItemIndex() == kMedida;
  // The check box keeps its tick while hidden, so the side is tested too; otherwise the number
  // field would stay visible after switching to another side.
  const bool start = medida && chkInicializar->isChecked();
  Label1->setVisible(start);
  edtNroCarne->setVisible(start);
  lblRutaLogo->setEnabled(medida);
  edtRutaLogo->setEnabled(medida);
  Label2->setEnabled(medida);
}

void TFrmNmImpCa::RdgCaraClick() {
  // Only a company that has never numbered a card may choose where numbering starts.
  const bool offerStart = RdgCaraItemIndex() == kMedida && gSmNroCarne == 0;
  setRdgCaraColumns(offerStart ? 1 : 3);
  grpMedida->setVisible(offerStart);
  chkInicializar->setVisible(offerStart);
  showMedidaControls();
}

void TFrmNmImpCa::chkInicializarClick() {
  showMedidaControls();
}

void TFrmNmImpCa::BtnAceptarClick() {
  const int cara = RdgCaraItemIndex();
  if (cara < 0) throw Exception(QStringLiteral("Debe seleccionar una cara para impresión."));
  const bool medida = cara == kMedida;
  const bool inicializa = medida && chkInicializar->isChecked();
  // Without a typed start the run begins at gSmNroCarne: 41 stays 41. With gSmNroCarne at 0 and
  // "500" typed under a ticked box, first becomes 500.
  std::int16_t first = gSmNroCarne;
  if (inicializa && !parseStartNumber(edtNroCarne->text(), first)) {
    throw Exception(QStringLiteral("El número de carne a inicializar no es correcto."));
  }
  // Fields are written only from here on, after the last check that can throw, so a refused entry
  // leaves the earlier answers untouched.
  gSmCara = static_cast<std::int16_t>(cara);
  gSmSalida = static_cast<std::int16_t>(std::max(0, CmbSalida->currentIndex()));
  gBoMedida = medida;
  // For the other sides these three fields keep their previous values, so they mean something only
  // when gBoMedida is true.
  if (medida) {
    gBoInicializa = inicializa;
    gSmNroCarneIni = first;
    gStRutaLogo = edtRutaLogo->text().trimmed();
  }
  done(kModalOk);
}

void TFrmNmImpCa::BtnCancelarClick() {
  done(kModalCancel);
}

void TFrmNmImpCa::reject() {
  // QDialog sends Esc and the window's close button here. Both then end with the same result as
  // Cancelar, unless the dialog was already accepted.
  done(result() == kModalOk ? kModalOk : kModalCancel);
}

}  // namespace zentio::cardrequest
