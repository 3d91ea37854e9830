#pragma once

// TCaptura: the one lookup list of the module, shared by every TZPField. AbrirCaptura configures it from a
// button, reads the candidate rows through the button's server connection, lets the user narrow them (query by
// example, incremental search on one column, search by a whole value) and copies the chosen row's columns into
// the button's destination fields and into its Valores. The statement always comes from the button; what the
// user types for a search only moves the cursor over rows already read and never reaches SQL.

#include "data/sclientdataset.h"
#include "data/sdatasource.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zentio::qbe {
class TZSDBQbe;
}
namespace zentio::ui {
class TZentioDBgrid;
class TZsCmbCodigo;
}  // namespace zentio::ui

namespace zentio::framework {

class TZPField;

class TCaptura : public QDialog {
 public:
  explicit TCaptura(QWidget* parent = nullptr);
  ~TCaptura() override;

  // Opens the list for the button; true when the user chose a row ("Aceptar" or a double-click).
  bool AbrirCaptura(TZPField& button);

  // The user's actions, as the controls run them.
  // Copies the current row; false when the destination refused a value (the error has been shown).
  bool elegir();
  void aceptar();
  void dobleClick();
  void buscarPorValor();

  data::SClientDataSet& CdsTmp() { return CdsTmp_; }
  qbe::TZSDBQbe& ZSDBQbe1() const { return *ZSDBQbe1_; }
  ui::TZentioDBgrid& DBGrid1() const { return *DBGrid1_; }

  // State of the current opening.
  const QStringList& variables() const { return FVariables; }
  const QStringList& valores() const { return FValores; }
  const QStringList& destino() const { return FDestino; }
  bool FBoAbrir() const { return FBoAbrir_; }
  bool dobleClickHecho() const { return FBoDobleClick; }
  // The search text as it was before the last change of the incremental search.
  const QString& textoAnterior() const { return FStTextoAnterior; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void buildLayout();
  void prepararMuestra();
  void llenarCampos();
  void camposAbiertos();
  void busquedaCambio();
  void actualizarAceptar();
  db::Field* columna(const QString& name) const;

  data::SClientDataSet CdsTmp_{QStringLiteral("CdsTmp")};
  data::SDataSource DataSource1_;
  ui::TZentioDBgrid* DBGrid1_ = nullptr;
  qbe::TZSDBQbe* ZSDBQbe1_ = nullptr;
  QPushButton* BtnAceptar = nullptr;
  QPushButton* BtnCancelar = nullptr;
  QPushButton* BtnAyuda = nullptr;
  ui::TZsCmbCodigo* CmbCampos = nullptr;
  QLineEdit* edtBusqueda = nullptr;
  QLineEdit* edtValor = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QLabel* LblVersion = nullptr;

  QStringList FVariables;
  QStringList FValores;
  QStringList FDestino;
  db::DataSet* FDataSet = nullptr;
  QPointer<TZPField> FBoton;  // the button of the current opening; it belongs to its form
  QStringList FTitulos;
  bool FBoAbrir_ = false;
  bool FBoDobleClick = false;
  bool FBoMostrar = false;  // the show-time set-up of this opening is still to run
  bool FBoRestaurando = false;
  QString FStTextoAnterior;
};

}  // namespace zentio::framework
