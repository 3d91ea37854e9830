#pragma once

// TZQBE: the criteria dialog of the query-by-example button. One row per queryable field takes a criterion
// expression (with an operator list, a pop-up menu and a date picker to help), an ordering list takes the sort
// fields, named sets of criteria are saved as ".zqb" files of the owner form's class, and a second page asks
// for contract, biodata and active-status filters. Accepted, it hands the button the WHERE-clause fragment and
// ORDER BY clause built from the rows.

#include "qbe/core/tarcampos.h"
#include "qbe/qbe_dialog.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QString>

#include <array>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QIcon;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QTimer;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace zentio::ui {
class TZsFecha;
}

namespace zentio::qbe {

class QbeExpressionDelegate;

class TZQBE : public QDialog, public QbeCriteriaDialog {
 public:
  // The most saved queries one form class keeps.
  static constexpr int kMaxConsultas = 255;

  explicit TZQBE(QWidget* owner = nullptr);
  ~TZQBE() override;

  // Prepares the dialog from the button's call, shows it modally and, when accepted, hands back the criteria.
  bool FboGn_LlamarQBE(QbeDialogCall& call) override;
  // The dialog being shown now, or nullptr.
  static TZQBE* activo();

  // The criteria text of the first CantCampos rows (each row's expression is stored into its entry) followed by
  // the ordering.
  void AsignarSQL(TArCamposList& nombres1, int clauswhere, int CantCampos, QString& result);
  const QString& FormatoFechaQBE() const { return FStFormatoFecha; }

  // Saved queries: pStFileName is the query's name, without folder or extension.
  void GuardarExpresion(const QString& pStFileName);
  void GuardarOrdenamiento(const QString& pStFileName);
  void VisualizaConsulta(const QString& pStFileName);
  bool BorraConsulta(const QString& pStFileName);
  void SetupConsultas();

  // The folder of saved queries is named after the owner form's class: its "className" property when set,
  // else its C++ class without the namespace ("TFrmNmVorel").
  const QString& nameOwner() const { return FNameOwner; }
  int consultas() const { return FConsultas; }
  const QString& formatoSesion() const { return FStFormatoSesion; }
  const QString& tabla() const { return gStTabla; }

  // The user's actions, as the controls run them.
  void limpiar();
  void ordenar();
  void nuevaConsulta();
  void consultaAnterior();
  void consultaSiguiente();
  void borrarConsulta();
  void renombrarConsulta();
  // Appends an operator's code to the active grid's selected row.
  void insertarOperador(const QString& code);

 protected:
  void done(int result) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Layout (tzqbe_layout.cpp).
  void buildGeneralPage();
  void buildFilterPage();
  void buildMenus();
  QTableWidget* buildFilterGrid(const QString& name, const QStringList& descriptions);
  void connectFilterBox(QCheckBox* box, QTableWidget* grid);
  static QIcon queryImage(bool shown);

  // Preparation and closing (tzqbe.cpp).
  void prepare(const QbeDialogCall& call);
  void fillCriteriaGrid(const TArCamposList& campos);
  void prepareFilterPage();
  void readBack(QbeDialogCall& call);
  bool closingChecksPass();
  void acceptPressed();
  void commitEditors();
  QString expression(int row) const;
  void setExpression(int row, const QString& text);
  bool isDateRow(int row) const;

  // Editing aids (tzqbe_editing.cpp).
  QTableWidget* activeGrid() const;
  void showOperatorMenu(QTableWidget* grid, const QPoint& globalPos);
  void operatorChosen(int index);
  void cellDoubleClicked(int row, int column);
  void dateChosen();
  void search(const QString& text);
  void orderChoiceChanged();
  void moveOrderItem(int step);
  void removeOrderItem();

  // The live preview (tzqbe_preview.cpp): the rows the criteria would give, the statement and the criteria in
  // words, refreshed a moment after the user stops typing.
  void buildPreview();
  void preparePreview(const QbeDialogCall& call);
  void previewChanged();
  void refreshPreview();
  void markDroppedCriteria(const QStringList& expressions, const QbeCriteriaInput& input);
  void startCount(const QString& statement);
  void countFinished();
  void setPreviewShown(bool shown);
  QStringList expressionsShown() const;
  QbeCriteriaInput criteriaInput(int clauswhere) const;
  TQbeFiltros filtersShown() const;

  // Saved queries (tzqbe_consultas.cpp).
  QString queryFile(const QString& name) const;
  void markShown(QListWidgetItem* item);
  void loadItem(QListWidgetItem* item);
  void moveToQuery(int step);

  // State.
  QString FStFormatoFecha;
  QString FStFormatoSesion;
  QString FNameOwner;
  std::int16_t FConsultas = 0;
  bool FBoNmContr = false;
  bool FBoBiEmple = false;
  bool gBoPermiteFiltros = false;
  TQbeFiltros filtros_;
  QString gStTabla;
  bool restringir_ = false;
  bool preguntarTodo_ = true;
  TArCamposList campos_;
  int dateRow_ = -1;
  int clauswhere_ = 0;
  std::function<QString(const QString&, const TQbeFiltros&)> statementFor_;
  db::RowCounter countRows_;
  QbeSubject subject_;
  QString companyCode_;
  QTimer* previewTimer_ = nullptr;
  QFutureWatcher<db::RowCount>* countWatcher_ = nullptr;
  QString countingStatement_;  // the statement being counted now
  QString wantedStatement_;    // the statement the criteria give now
  QTableWidget* menuGrid_ = nullptr;

  // Page "General".
  QTabWidget* PgcQbe = nullptr;
  QWidget* TbsGeneral = nullptr;
  QWidget* TbsConsultas = nullptr;
  QTableWidget* GrdQbe = nullptr;
  QbeExpressionDelegate* criteriaDelegate_ = nullptr;
  QComboBox* CmbOperadores = nullptr;
  QLineEdit* EdtBuscar = nullptr;
  QPushButton* BtnLimpiar = nullptr;
  QListWidget* LstOrden = nullptr;
  QPushButton* BtnOrdenar = nullptr;
  QRadioButton* RbtAsc = nullptr;
  QRadioButton* RbtDesc = nullptr;
  QToolButton* BtnSubir = nullptr;
  QToolButton* BtnBajar = nullptr;
  QToolButton* BtnBorrarOrden = nullptr;
  QListWidget* LvwConsultas = nullptr;
  QPushButton* BtnNuevaConsulta = nullptr;
  QPushButton* BtnAnteriorConsulta = nullptr;
  QPushButton* BtnSiguienteConsulta = nullptr;
  QPushButton* BtnBorrarConsulta = nullptr;
  QMenu* PmnConsultas = nullptr;
  QPushButton* BtnAceptar = nullptr;
  QPushButton* BtnCancelar = nullptr;
  // The preview panel (our own), under the pages.
  QCheckBox* ChkVistaPrevia = nullptr;
  QGroupBox* GrpVistaPrevia = nullptr;
  QLabel* LblConteo = nullptr;
  QLabel* LblDescripcion = nullptr;
  QPlainTextEdit* MemSentencia = nullptr;
  QPushButton* BtnAyuda = nullptr;
  QMenu* PmnOperadores = nullptr;
  ui::TZsFecha* ZsFecha = nullptr;

  // Page "Consultas".
  QGroupBox* GrpFiltro = nullptr;
  std::array<QCheckBox*, 5> estados_{};  // Activos, Inactivos, Pensionados, Jubilados, Beneficiarios
  QTabWidget* PgcFiltros = nullptr;
  QWidget* TbsContratos = nullptr;
  QWidget* TbsBiodata = nullptr;
  QCheckBox* ChkFiltroContr = nullptr;
  QCheckBox* ChkFiltroEmple = nullptr;
  QTableWidget* GrdContratos = nullptr;
  QTableWidget* GrdBiodata = nullptr;
  QbeExpressionDelegate* contractDelegate_ = nullptr;
  QbeExpressionDelegate* biodataDelegate_ = nullptr;
  QPushButton* BtnAceptarFiltro = nullptr;
  QPushButton* BtnCancelarFiltro = nullptr;
};

}  // namespace zentio::qbe
