#pragma once

// TZSDBQbe: the query-by-example button of the maintenance forms. Bound to one client dataset, it keeps the
// dataset's base statement, offers the dataset's fields to the criteria dialog and rebuilds the statement from
// the base statement, the company condition and the dialog's criteria, then opens the dataset. It never runs SQL
// itself: the client dataset sends the statement to the application server.

#include "qbe/core/statement_text.h"
#include "qbe/core/tarcampos.h"
#include "qbe/qbe_dialog.h"

#include <QString>
#include <QStringList>
#include <QToolButton>

#include <functional>
#include <memory>

namespace zentio::db {
class DataSet;
}

namespace zentio::qbe {

class TZSDBQbe : public QToolButton {
 public:
  // Creates the criteria dialog for one press; the owner is the form that carries the button.
  using DialogFactory = std::function<std::unique_ptr<QbeCriteriaDialog>(QWidget* owner)>;

  explicit TZSDBQbe(QWidget* parent = nullptr);

  // Published properties.
  db::DataSet* dataset() const { return dataset_; }
  void setDataset(db::DataSet* dataset) { dataset_ = dataset; }
  bool permiteFiltro() const { return permiteFiltro_; }
  void setPermiteFiltro(bool on) { permiteFiltro_ = on; }
  const QString& formatoFecha() const { return formatoFecha_; }
  void setFormatoFecha(const QString& format) { formatoFecha_ = format; }
  bool refrescar() const { return refrescar_; }
  void setRefrescar(bool on) { refrescar_ = on; }
  bool restingir() const { return restingir_; }
  void setRestingir(bool on) { restingir_ = on; }
  bool pregTodo() const { return pregTodo_; }
  void setPregTodo(bool on) { pregTodo_ = on; }
  bool sqlUpperCase() const { return sqlUpperCase_; }
  void setSQLUpperCase(bool on) { sqlUpperCase_ = on; }
  const QStringList& excluirCampos() const { return FCamposExcluir_; }
  void setExcluirCampos(const QStringList& names) { FCamposExcluir_ = names; }
  // Non-zero: the base statement has its own WHERE clause and the conditions continue it with AND.
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

  // The current company code, written by the host form; empty or "0": no company condition.
  QString FCodEmpr;

  // Called after the base statement is set and before the dataset opens, to fill statement parameters.
  std::function<void()> OnSetupParametros;
  // The host's click handler, run first on every press; Abort() in it stops the press.
  std::function<void(TZSDBQbe&)> OnClick;
  // The criteria dialog of this button; when unset, the one registered with setDefaultDialogFactory.
  DialogFactory CreateDialog;
  static void setDefaultDialogFactory(DialogFactory factory);

  // Once the dataset's base statement is in place (again after the host changes it).
  void Inicializar(bool Auditor);
  // The user's press: the host's handler, the dialog, and the rebuild when the user accepts.
  void Click();
  // Rebuilds from the base statement, the company condition and pStConsulta, and opens the dataset.
  void Zquery(const QString& pStConsulta);
  // The same joined with NM_CONTR and/or BI_EMPLE for the additional filters.
  void ZqueryJoin(const QString& pStConsulta);
  // The statement Zquery or ZqueryJoin would open for the criteria and filters, built the same way without
  // touching the dataset (the criteria dialog's preview). Raises zentio::Exception where they would refuse.
  QString statementFor(const QString& pStConsulta, const TQbeFiltros& filtros) const;

  // What the criteria dialog's preview calls the records ("Solicitudes" for the card requests).
  QbeSubject previewSubject;

  // The field list offered to the dialog, rebuilt from the dataset before each dialog opening; the criteria of
  // the previous list are carried over by field name.
  void construirCampos();
  const TArCamposList& gArCampos() const { return gArCampos_; }
  TArCamposList& gArCampos() { return gArCampos_; }
  int gSiCantCampos() const { return static_cast<int>(gArCampos_.size()); }

  // The additional filters kept between presses.
  const TQbeFiltros& filtros() const { return filtros_; }
  void setFiltros(const TQbeFiltros& filtros) { filtros_ = filtros; }

  // State kept between rebuilds.
  bool inicializado() const { return FInicializo_; }
  bool auditor() const { return FAuditor_; }
  const QString& FSQLOrig() const { return FSQLOrig_; }
  const QbeAnalysis& analisis() const { return analysis_; }
  const QString& GStTabEmpr() const { return analysis_.GStTabEmpr; }
  const QString& FMensajeError() const { return FMensajeError_; }

 private:
  db::DataSet& requireDataset() const;
  QString currentStatement() const;
  void analyse(const QString& statement);
  void saveBaseStatement();
  QString companyCode() const;
  void openRebuilt();
  void pressed();
  void offerPreview(QbeDialogCall& call);
  QbeJoinInput joinInput(const QbeAnalysis& analysis, const QString& code, bool hasCodEmprField,
                         const TQbeFiltros& filtros) const;

  db::DataSet* dataset_ = nullptr;
  bool permiteFiltro_ = false;
  QString formatoFecha_;
  bool refrescar_ = false;
  bool restingir_ = false;
  bool pregTodo_ = false;
  bool sqlUpperCase_ = false;
  QStringList FCamposExcluir_;
  int tag_ = 0;

  QString FSQLOrig_;
  QbeAnalysis analysis_;
  TArCamposList gArCampos_;
  TQbeFiltros filtros_;
  bool FInicializo_ = false;
  bool FAuditor_ = false;
  QString FMensajeError_;
};

}  // namespace zentio::qbe
